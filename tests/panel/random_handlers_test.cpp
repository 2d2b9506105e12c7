// Every handler of the window, in random order from a fixed seed, on "SIM4". After each
// step the three lines are at rest, no rule of the chips was broken, and the chips hold
// exactly what a plain model of the requested traffic says they hold.
#include "window_fixture.h"

#include "panel/toolkit.h"
#include "port/device_names.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace panel_testing {
namespace {

constexpr int modules = 4;
constexpr int steps = 3000;
constexpr std::uint32_t seed = 20240611;

// The chain as the data sheet describes it, one word level up from the chip model:
// every module's 16-bit shift register, all of them one long shift register fed D15
// first, and a load that makes each module take its 16 bits into the register that
// D11..D8 name.
struct ChainModel {
    struct Module {
        std::uint16_t shift = 0;
        std::array<std::uint8_t, 16> reg{};  // by address; 0, 0xD and 0xE are no registers
    };
    std::array<Module, modules> module;

    void shift_byte(std::uint8_t byte)
    {
        for (int bit = 7; bit >= 0; --bit) {
            unsigned carry = (unsigned{byte} >> bit) & 1u;
            for (auto& m : module) {
                const unsigned leaving = unsigned{m.shift} >> 15;
                m.shift = static_cast<std::uint16_t>(unsigned{m.shift} << 1 | carry);
                carry = leaving;
            }
        }
    }

    void load()
    {
        for (auto& m : module)
            m.reg[(m.shift >> 8) & 0xFu] = static_cast<std::uint8_t>(m.shift & 0xFFu);
    }
};

constexpr unsigned registers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15};

// Passes of a repeated command: from 1 while not above the limit.
long passes(double limit) { return limit >= 1 ? static_cast<long>(std::floor(limit)) : 0; }

// The byte of a whole number; the texts typed here hold no value halfway between two.
std::uint8_t low_byte(double value) { return static_cast<std::uint8_t>(std::llround(value) & 0xFF); }

// The number at the start of a text, for the byte entry lines typed here (digits, a
// sign, a decimal point and letters that are no exponent).
double leading_number(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        sign = text[i++] == u'-' ? -1 : 1;
    double value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        value = value * 10 + (text[i++] - u'0');
    if (i < text.size() && text[i] == u'.')
        for (double place = 0.1; ++i < text.size() && text[i] >= u'0' && text[i] <= u'9'; place /= 10)
            value += (text[i] - u'0') * place;
    return sign * value;
}

// What the operator asked for, and what it sends.
struct PanelModel {
    bool port_open = false;  // SIM4 held
    double ic_count = 0;
    double target_ic = 0;
    std::u16string entry;  // the byte entry box, line ends CR LF
    std::vector<std::uint8_t> typed;  // bytes Enter sent since the last confirm or command
    bool display_test = false;
    std::array<bool, 64> grid{};
    ChainModel chain;

    void shift(std::uint8_t byte)
    {
        if (port_open)
            chain.shift_byte(byte);
    }
    void load()
    {
        if (port_open)
            chain.load();
    }
    // Before the port lets go the window parks 8001 in every module POČET IO names, and
    // in eight at least, without a load.
    void park()
    {
        const auto count = ic_count >= 1 && ic_count <= 99'999 ? static_cast<std::uint64_t>(ic_count) : 0;
        for (std::uint64_t word = 0; word < std::max<std::uint64_t>(count, 8); ++word) {
            shift(0x80);
            shift(0x01);
        }
    }

    // A command pushes the bytes typed by hand out of the chain; one that names no
    // module count sends nothing and leaves them.
    void broadcast(std::uint8_t reg, std::uint8_t value)
    {
        if (passes(ic_count) > 0)
            typed.clear();
        for (long pass = 0; pass < passes(ic_count); ++pass) {
            shift(reg);
            shift(value);
            load();
        }
    }
    void clear_digits()
    {
        if (passes(ic_count) > 0)
            typed.clear();
        for (long pass = 0; pass < passes(ic_count); ++pass)
            for (std::uint8_t digit = 1; digit <= 8; ++digit) {
                shift(digit);
                shift(0);
                load();
            }
    }
    // The word is the last two bytes Enter sent since the last confirm or command. It is
    // sent again whole to a module of a chain of `ic_count` modules, a No-Op word for each
    // of the others, when both boxes are whole numbers that name such a module; after
    // the load, No-Op words push it out past the chain.
    void confirm()
    {
        const bool whole_count = ic_count >= 1 && std::floor(ic_count) == ic_count;
        const bool whole_target = target_ic >= 1 && target_ic <= ic_count && std::floor(target_ic) == target_ic;
        if (!whole_count || !whole_target || typed.size() < 2)
            return;
        entry.clear();
        const auto count = static_cast<long>(ic_count);
        const auto target = static_cast<long>(target_ic);
        for (long module = count; module >= 1; --module) {
            shift(module == target ? typed[typed.size() - 2] : 0);
            shift(module == target ? typed.back() : 0);
        }
        load();
        for (long rest = target; rest <= count; ++rest) {
            shift(0);
            shift(0);
        }
        typed.clear();
    }
    // A change of the byte entry box: a text ending with a line feed sends the number
    // in its last five characters.
    void entry_changed()
    {
        if (entry.empty() || entry.back() != u'\n')
            return;
        const std::size_t start = entry.size() > 5 ? entry.size() - 5 : 0;
        const std::uint8_t byte = low_byte(leading_number(std::u16string_view(entry).substr(start)));
        shift(byte);
        typed.push_back(byte);
    }
    void new_window()
    {
        port_open = false;
        ic_count = target_ic = 0;
        entry.clear();
        typed.clear();
        display_test = false;
        grid = {};
    }
};

struct NumberText {
    const char* text;
    double value;
};

const NumberText module_counts[] = {
    {"", 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"4", 4}, {"4", 4},
    {"2.7", 2.7}, {"-1", -1}, {" 3", 3}, {"4x", 4}, {"abc", 0}, {"1e1", 10}, {"6", 6},
};
const NumberText targets[] = {
    {"", 0}, {"0", 0}, {"1", 1}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
    {"1.5", 1.5}, {"2.5", 2.5}, {"-2", -2}, {"x", 0}, {"6", 6},
};
const char* const entry_lines[] = {"12", "1", "10", "7", "255", "1234", "-1", "300", "abc", "", "3.7", "0", "15", "9", "11"};
const char* const unfinished_entries[] = {"5", "12", "x"};

struct Setting {
    const char* text;
    bool names_sim4;
};
// Only SIM4 or names that map to no device at all: COM1 is this machine's console.
const Setting settings[] = {
    {"SIM4", true}, {"SIM4:9600,N,8,1", true}, {"sim4", true}, {"SIM40", true}, {"COM", false}, {"LPT1", false},
};

class RandomHandlers : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        counter.step_ = 10'000;  // 1 ms a read: waits end after a few reads
        chain = chains.chain(modules);
        chain->reset(sim::PowerUp::clone, seed);
        for (int m = 1; m <= modules; ++m) {
            const sim::Max7219 chip = chain->chips().module(m);
            auto& model_module = model.chain.module[static_cast<std::size_t>(m - 1)];
            model_module.shift = chip.shift;
            for (unsigned address : registers)
                model_module.reg[address] = chip.reg(address);
        }
        set_port(settings[0]);
    }

    void set_port(const Setting& setting)
    {
        type_into("Text1", QString::fromLatin1(setting.text));
        sim4_named = setting.names_sim4;
    }

    void renew_window()
    {
        window.reset();
        make_window();
        model.new_window();
        // The new window starts with the count the last one remembered.
        model.ic_count = text_of("Text4").toDouble();
        set_port(settings[0]);
    }

    toolkit::MultiLineBox& entry_box() { return control<toolkit::MultiLineBox>("Text3"); }

    void type_entry(const QString& keys)
    {
        for (QChar key : keys) {
            QTest::keyClicks(&entry_box(), QString(key));
            model.entry += static_cast<char16_t>(key.unicode());
            model.entry_changed();
        }
    }

    // The agreement checked after every step.
    ::testing::AssertionResult agrees()
    {
        if (!testing_support::all_at_rest(*chain))
            return ::testing::AssertionFailure() << "a line is left driven";
        if (!chain->violations().empty())
            return ::testing::AssertionFailure() << sim::describe(chain->violations().front());
        if (port->line_fault())
            return ::testing::AssertionFailure() << "a line call failed";
        // The boxes as counts: passes of a broadcast, and the target when it is whole.
        const panel::ModuleNumbers& numbers = window->form_commands().numbers();
        const bool whole_target = model.target_ic >= 1 && std::floor(model.target_ic) == model.target_ic;
        if (numbers.passes != static_cast<std::uint64_t>(passes(model.ic_count)) ||
            numbers.target != (whole_target ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(model.target_ic))
                                            : std::nullopt))
            return ::testing::AssertionFailure() << "passes " << numbers.passes << ", target "
                                                 << numbers.target.value_or(0);
        if (entry_box().text().toStdU16String() != model.entry)
            return ::testing::AssertionFailure() << "byte entry box holds " << entry_box().text().toStdString();
        for (int m = 1; m <= modules; ++m) {
            const sim::Max7219 chip = chain->chips().module(m);
            const auto& expected = model.chain.module[static_cast<std::size_t>(m - 1)];
            if (chip.shift != expected.shift)
                return ::testing::AssertionFailure() << "module " << m << " shift register " << chip.shift
                                                     << ", expected " << expected.shift;
            for (unsigned address : registers)
                if (chip.reg(address) != expected.reg[address])
                    return ::testing::AssertionFailure()
                           << "module " << m << " register " << address << " holds " << int(chip.reg(address))
                           << ", expected " << int(expected.reg[address]);
        }
        return ::testing::AssertionSuccess();
    }

    sim::VirtualChain* chain = nullptr;
    PanelModel model;
    bool sim4_named = false;
};

TEST_F(RandomHandlers, LinesRestAndChipsHoldWhatWasAskedAfterEveryStep)
{
    std::mt19937 random(seed);
    auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };

    struct Action {
        const char* name;
        unsigned weight;
        std::function<void()> run;
    };
    const auto broadcast_button = [&](const char* name, std::uint8_t reg, std::uint8_t value) {
        return [=, this] {
            click(name);
            model.broadcast(reg, value);
        };
    };
    const std::vector<Action> actions = {
        {"edit port setting", 1, [&] { set_port(settings[pick(std::size(settings))]); }},
        {"open", 6,
         [&] {
             // Never a real device: the setting names SIM4 or nothing that exists.
             const std::string name = port::first_characters(text_of("Text1").toStdString(), 4);
             ASSERT_TRUE(port::virtual_modules(name) == modules || !port::device_path_for(name)) << name;
             model.park();
             click("Command8");
             model.port_open = sim4_named;
         }},
        {"close", 1, [&] { model.park(); click("Command9"); model.port_open = false; }},
        {"change port", 1, [&] { model.park(); click("Command1"); model.port_open = false; }},
        {"quit", 1, [&] { model.park(); click("Command3"); renew_window(); }},
        {"close window", 1, [&] { model.park(); window->close(); renew_window(); }},
        {"module count", 3,
         [&] {
             const auto& count = module_counts[pick(std::size(module_counts))];
             type_into("Text4", QString::fromLatin1(count.text));
             model.ic_count = count.value;
         }},
        {"target module", 3,
         [&] {
             const auto& target = targets[pick(std::size(targets))];
             type_into("Text13", QString::fromLatin1(target.text));
             model.target_ic = target.value;
         }},
        {"byte entry line", 8,
         [&] {
             type_entry(QString::fromLatin1(entry_lines[pick(std::size(entry_lines))]));
             QTest::keyClick(&entry_box(), Qt::Key_Return);
             model.entry += u"\r\n";
             model.entry_changed();
         }},
        {"byte entry without Enter", 2, [&] { type_entry(QString::fromLatin1(unfinished_entries[pick(3)])); }},
        {"byte entry backspace", 2,
         [&] {
             if (model.entry.empty() || model.entry.back() == u'\n')
                 return;  // only typed characters are taken back, never a line end
             QTest::keyClick(&entry_box(), Qt::Key_Backspace);
             model.entry.pop_back();
             model.entry_changed();
         }},
        {"confirm", 4, [&] { click("Command4"); model.confirm(); }},
        {"display on", 2, broadcast_button("Command5", 12, 1)},
        {"display off", 2, broadcast_button("Command6", 12, 0)},
        {"code B", 2, broadcast_button("Command10", 9, 255)},
        {"no decode", 2, broadcast_button("Command11", 9, 0)},
        {"scan limit", 2, broadcast_button("Command12", 11, 7)},
        {"clear digits", 1, [&] { click("Command7"); model.clear_digits(); }},
        {"display test", 2,
         [&] {
             click("Check65");
             model.display_test = !model.display_test;
             model.broadcast(15, model.display_test ? 1 : 0);
         }},
        {"grid box", 3,
         [&] {
             const std::size_t n = pick(64);
             click(("Check" + std::to_string(n + 1)).c_str());
             model.grid[n] = !model.grid[n];
         }},
        {"clear grid", 1, [&] { click("Command2"); model.grid = {}; }},
        {"refresh", 2,
         [&] {
             window->grid().Timer1_Timer();
             for (int column = 0; column < 8; ++column) {
                 int code = 0;
                 for (int row = 0; row < 8; ++row)
                     code += model.grid[static_cast<std::size_t>(column * 8 + row)] ? 1 << row : 0;
                 EXPECT_EQ(text_of(("Text" + std::to_string(5 + column)).c_str()), QString::number(code));
             }
         }},
    };
    unsigned total_weight = 0;
    for (const auto& action : actions)
        total_weight += action.weight;

    std::deque<std::string> recent;
    for (int step = 1; step <= steps; ++step) {
        unsigned ticket = static_cast<unsigned>(random() % total_weight);
        std::size_t chosen = 0;
        while (ticket >= actions[chosen].weight)
            ticket -= actions[chosen++].weight;
        recent.push_back(actions[chosen].name);
        if (recent.size() > 8)
            recent.pop_front();

        actions[chosen].run();
        finish_commands();
        std::ostringstream story;
        for (const auto& name : recent)
            story << name << "; ";
        ASSERT_FALSE(HasFatalFailure()) << "step " << step << ": " << story.str();
        ASSERT_TRUE(agrees()) << "step " << step << " (" << story.str() << ")";
        chain->clear_record();
    }
}

}  // namespace
}  // namespace panel_testing
