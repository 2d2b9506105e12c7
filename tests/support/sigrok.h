#pragma once
// Decoding a saved waveform with sigrok-cli's SPI decoder, as an operator with a logic
// analyser's software would: CLK clocks, LOAD frames (active low, as it is high only for
// the load pulse), DIN is the data sent and DOUT, when wired back, the data that came out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::string read_file(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::filesystem::path find_program(const std::string& name)
{
#ifdef _WIN32
    const char separator = ';';
    const std::string suffixes[] = {".exe", ""};
#else
    const char separator = ':';
    const std::string suffixes[] = {""};
#endif
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, separator)) {
        for (const auto& suffix : suffixes) {
            std::error_code error;
            const std::filesystem::path candidate = std::filesystem::path(dir) / (name + suffix);
            if (!dir.empty() && std::filesystem::is_regular_file(candidate, error))
                return candidate;
        }
    }
    return {};
}

// sigrok-cli, or an empty path. The test command installs it and says so with
// BODOSVIT_REQUIRE_SIGROK: there its absence is a failure, elsewhere (Wine) a skip.
inline std::filesystem::path sigrok_cli()
{
    auto found = find_program("sigrok-cli");
    if (found.empty() && std::getenv("BODOSVIT_REQUIRE_SIGROK"))
        ADD_FAILURE() << "sigrok-cli is not installed";
    return found;
}

struct Decoded {
    std::vector<int> bytes;
    std::string other_output;  // anything but a decoded byte, stderr included: warnings
};

// The bytes on DIN (`data` "mosi"), or on DOUT wired to the VCD signal `dout` ("miso").
inline Decoded spi_bytes(const std::filesystem::path& sigrok, const std::filesystem::path& vcd,
                         const std::string& data = "mosi", const std::string& dout = "")
{
    const std::filesystem::path out = vcd.string() + "." + data + ".txt";
    const std::filesystem::path err = vcd.string() + "." + data + ".err";
    // A path streams in double quotes, as the shell wants it.
    std::ostringstream command;
    command << sigrok << " -i " << vcd << " -I vcd -P spi:clk=CLK_DTR:mosi=DIN_TXD"
            << (dout.empty() ? "" : ":miso=" + dout)
            << ":cs=LOAD_RTS:cs_polarity=active-low:cpol=0:cpha=0:bitorder=msb-first -A spi=" << data
            << "-data:warnings >" << out << " 2>" << err;
    EXPECT_EQ(std::system(command.str().c_str()), 0) << command.str();

    Decoded decoded;
    std::istringstream lines(read_file(out));
    std::string line;
    const std::string prefix = "spi-1: ";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0 && line.size() == prefix.size() + 2)
            decoded.bytes.push_back(std::stoi(line.substr(prefix.size()), nullptr, 16));
        else
            decoded.other_output += line + "\n";
    }
    decoded.other_output += read_file(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return decoded;
}

}  // namespace testing_support
