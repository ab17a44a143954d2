// The desktop's switch for event sounds as Xfce, MATE and Cinnamon publish
// it: a stand-in XSETTINGS manager (a window of the test's own that owns
// `_XSETTINGS_S<screen>` and carries the settings) on a private Xvfb, and the
// tone that is then not played but lasts its time. Run by run_on_xvfb.sh.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tone_ways.h"
#include "xsettings_event_sounds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Names no device, so that a tone given to the device ends at the bell.
constexpr char kNoDevice[] = "kelmora_no_such_device";

struct Setting {
    std::string name;
    std::uint8_t type;  // 0 integer, 1 string
    std::uint32_t integer = 0;
    std::string text = {};
};

// The property's contents in the given byte order.
std::vector<std::uint8_t> Settings(const std::vector<Setting>& settings, bool msbFirst = false) {
    std::vector<std::uint8_t> out;
    auto number = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (msbFirst ? width - 1 - i : i);
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    auto padded = [&](const std::string& text) {
        out.insert(out.end(), text.begin(), text.end());
        out.resize(out.size() + (4 - text.size() % 4) % 4, 0);
    };
    number(msbFirst ? 1 : 0, 1);
    number(0, 3);
    number(7, 4);  // serial
    number(static_cast<std::uint32_t>(settings.size()), 4);
    for (const Setting& s : settings) {
        number(s.type, 1);
        number(0, 1);
        number(static_cast<std::uint32_t>(s.name.size()), 2);
        padded(s.name);
        number(3, 4);  // last change
        if (s.type == 0) {
            number(s.integer, 4);
        } else {
            number(static_cast<std::uint32_t>(s.text.size()), 4);
            padded(s.text);
        }
    }
    return out;
}

const Setting kTheme{"Net/ThemeName", 1, 0, "Greybird"};
const Setting kOff{"Net/EnableEventSounds", 0, 0};
const Setting kOn{"Net/EnableEventSounds", 0, 1};

TEST(XSettingsContents, EventSoundsAreFoundInEitherByteOrderOrNotAtAll) {
    EXPECT_EQ(EventSoundsInXSettings(Settings({kTheme, kOff})), false);
    EXPECT_EQ(EventSoundsInXSettings(Settings({kTheme, kOn}, true)), true);
    EXPECT_EQ(EventSoundsInXSettings(Settings({kOff}, true)), false);
    EXPECT_EQ(EventSoundsInXSettings(Settings({kTheme})), std::nullopt);
    EXPECT_EQ(EventSoundsInXSettings(Settings({{"Net/EnableEventSounds", 1, 0, "0"}})),
              std::nullopt);
    EXPECT_EQ(EventSoundsInXSettings({}), std::nullopt);
    // Cut short anywhere, the contents say nothing.
    const std::vector<std::uint8_t> whole = Settings({kTheme, kOff});
    for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
        EXPECT_EQ(EventSoundsInXSettings(std::span(whole.data(), size)), std::nullopt) << size;
    }
}

// A settings manager of the test's own on the display the application uses.
class StandInManager {
  public:
    explicit StandInManager(const std::vector<std::uint8_t>& settings) {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_) != 0) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = Atom("_XSETTINGS_S" + std::to_string(screenNumber));
        const xcb_atom_t property = Atom("_XSETTINGS_SETTINGS");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, property, property, 8,
                            static_cast<std::uint32_t>(settings.size()), settings.data());
        xcb_set_selection_owner(connection_, window_, selection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr);
        owning_ = owner != nullptr && owner->owner == window_;
        std::free(owner);
    }
    ~StandInManager() { xcb_disconnect(connection_); }
    StandInManager(const StandInManager&) = delete;
    StandInManager& operator=(const StandInManager&) = delete;
    bool Owning() const { return owning_; }

  private:
    xcb_atom_t Atom(const std::string& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr);
        const xcb_atom_t atom = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    bool owning_ = false;
};

class OnX11 : public testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "runs on X11 (tests/run_on_xvfb.sh)";
        }
    }
    static Clock::time_point Soon() { return Clock::now() + std::chrono::seconds(5); }
};

TEST_F(OnX11, SwitchIsReadFromTheManagerWhileOneRuns) {
    EXPECT_EQ(XSettingsEventSounds(Soon()), std::nullopt);
    {
        const StandInManager manager(Settings({kTheme, kOff}));
        ASSERT_TRUE(manager.Owning());
        EXPECT_EQ(XSettingsEventSounds(Soon()), false);
    }
    {
        const StandInManager manager(Settings({kOn, kTheme}, true));
        ASSERT_TRUE(manager.Owning());
        EXPECT_EQ(XSettingsEventSounds(Soon()), true);
    }
    {
        const StandInManager manager(Settings({kTheme}));
        ASSERT_TRUE(manager.Owning());
        EXPECT_EQ(XSettingsEventSounds(Soon()), std::nullopt);
    }
    // The manager's window is gone with its connection.
    EXPECT_EQ(XSettingsEventSounds(Soon()), std::nullopt);
}

// Switched off, the tone is not played and lasts its time all the same, with
// events running; switched on, it takes its usual ways.
TEST_F(OnX11, ToneSwitchedOffIsSilenceOfItsLength) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/kelmora-no-sound-server");
    const auto restore = qScopeGuard([] { qunsetenv("PULSE_SERVER"); });
    {
        const StandInManager manager(Settings({kTheme, kOff}));
        ASSERT_TRUE(manager.Owning());
        bool ran = false;
        QTimer::singleShot(20, [&] { ran = true; });
        const auto start = Clock::now();
        EXPECT_EQ(SoundTone(880, 250, kNoDevice), ToneWay::SwitchedOff);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
        EXPECT_TRUE(ran);
    }
    {
        const StandInManager manager(Settings({kOn}));
        ASSERT_TRUE(manager.Owning());
        EXPECT_EQ(SoundTone(880, 250, kNoDevice), ToneWay::Bell);
    }
}

}  // namespace
