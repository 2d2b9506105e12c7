#include "panel/whole_file.h"

#include <QSaveFile>

namespace panel {

std::optional<QString> write_whole_file(const QString& path, std::string_view text)
{
    QSaveFile file(path);
    const auto size = static_cast<qint64>(text.size());
    if (file.open(QIODevice::WriteOnly) && file.write(text.data(), size) == size && file.commit())
        return std::nullopt;
    return file.errorString();
}

}  // namespace panel
