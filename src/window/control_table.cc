#include "window/control_table.h"

#include "config/field_limits.h"

namespace vok::window {
namespace {

using enum ControlKind;
using config::kByteLimitLength;
using config::kPageDirLength;
using config::kPagePrefixLength;
using config::kSkipBoundLength;
using config::kTimeoutLength;
using platform::kLightGrey;
using platform::kTeal;
using platform::kWhite;

// clang-format off
constexpr ControlRow kControls[] = {
    // name                parent             kind           caption or initial text
    // {left, top, width, height}  max colour (twips; most characters, 0 for no limit)
    // Ends where the Messages frame begins.
    {"DatabaseFrame",      nullptr,           kFrame,        "",
     {120, 0, 7695, 4920},     0,   kTeal},

    {"SearchFrame",        "DatabaseFrame",   kFrame,        "Search",
     {240, 240, 6015, 1335},   0,   kLightGrey},
    {"DBComboBox",         "SearchFrame",     kDropDownList, nullptr,
     {720, 360, 2175, 315},    0,   kWhite},
    {"Labels0",            "SearchFrame",     kLabel,        "For:",
     {240, 840, 375, 255},     0,   kLightGrey},
    {"SearchTextBox",      "SearchFrame",     kTextBox,      nullptr,
     {720, 840, 5055, 285},    0,   kWhite},

    {"MaxLinksFrame",      "DatabaseFrame",   kFrame,        "Max Links",
     {6360, 240, 1095, 1935},  0,   kLightGrey},
    {"MaxLinksOption0",    "MaxLinksFrame",   kOptionButton, nullptr,
     {120, 240, 495, 195},     0,   kLightGrey},
    {"MaxLinksOption1",    "MaxLinksFrame",   kOptionButton, nullptr,
     {120, 480, 495, 195},     0,   kLightGrey},
    {"MaxLinksOption2",    "MaxLinksFrame",   kOptionButton, nullptr,
     {120, 720, 615, 195},     0,   kLightGrey},
    {"MaxLinksOption3",    "MaxLinksFrame",   kOptionButton, nullptr,
     {120, 960, 615, 195},     0,   kLightGrey},
    {"MaxLinksOption4",    "MaxLinksFrame",   kOptionButton, nullptr,
     {120, 1200, 735, 195},    0,   kLightGrey},
    {"MaxLinksOption5",    "MaxLinksFrame",   kOptionButton, nullptr,
     {120, 1440, 735, 195},    0,   kLightGrey},
    {"MaxLinksOption6",    "MaxLinksFrame",   kOptionButton, nullptr,
     {120, 1680, 855, 195},    0,   kLightGrey},

    {"SkipLinksFrame",     "DatabaseFrame",   kFrame,        "Skip links",
     {240, 1680, 1815, 975},   0,   kLightGrey},
    {"Labels1",            "SkipLinksFrame",  kLabel,        "From:",
     {120, 240, 495, 255},     0,   kLightGrey},
    {"FromBox",            "SkipLinksFrame",  kTextBox,      nullptr,
     {720, 255, 735, 285},     kSkipBoundLength, kWhite},
    {"Labels2",            "SkipLinksFrame",  kLabel,        "To:",
     {120, 600, 495, 255},     0,   kLightGrey},
    {"ToBox",              "SkipLinksFrame",  kTextBox,      nullptr,
     {720, 600, 735, 300},     kSkipBoundLength, kWhite},

    {"WhereFrame",         "DatabaseFrame",   kFrame,        "Where To Put Fetched Pages",
     {2160, 1680, 4095, 975},  0,   kLightGrey},
    {"Labels3",            "WhereFrame",      kLabel,        "Directory:",
     {120, 240, 855, 255},     0,   kLightGrey},
    {"PageDirBox",         "WhereFrame",      kTextBox,      nullptr,
     {1080, 240, 2775, 300},   kPageDirLength, kWhite},
    {"Labels4",            "WhereFrame",      kLabel,        "Prefix:",
     {120, 600, 615, 255},     0,   kLightGrey},
    {"PagePrefixBox",      "WhereFrame",      kTextBox,      nullptr,
     {1080, 600, 2775, 300},   kPagePrefixLength, kWhite},

    {"StateLight",         "DatabaseFrame",   kLight,        nullptr,
     {6360, 2280, 1095, 975},  0,   kOwnColours},

    {"Frame3",             "DatabaseFrame",   kFrame,        "Placement of \"original page\" link",
     {240, 2760, 3135, 855},   0,   kLightGrey},
    // 240 high, so that the first ends where the second begins.
    {"PlacementOption0",   "Frame3",          kOptionButton, "Top of page",
     {360, 240, 1575, 240},    0,   kLightGrey},
    {"PlacementOption1",   "Frame3",          kOptionButton, "Bottom of page",
     {360, 480, 1575, 240},    0,   kLightGrey},

    {"Frame1",             "DatabaseFrame",   kFrame,        "Name of \"fetched.htm\" file",
     {3480, 2760, 2775, 855},  0,   kLightGrey},
    {"FetchedHtmText",     "Frame1",          kTextBox,      nullptr,
     {480, 360, 2055, 285},    0,   kWhite},

    {"BrowserButton",      "DatabaseFrame",   kPushButton,   "Browser",
     {6360, 3360, 1095, 375},  0,   kOwnColours},

    {"StatisticsFrame",    "DatabaseFrame",   kFrame,        "Statistics",
     {240, 3720, 2535, 1095},  0,   kLightGrey},
    {"Labels5",            "StatisticsFrame", kLabel,        "Links Followed:",
     {120, 360, 1335, 255},    0,   kLightGrey},
    {"LinksFollowedBox",   "StatisticsFrame", kTextBox,      "",
     {1560, 360, 855, 285},    0,   kLightGrey},
    {"Labels6",            "StatisticsFrame", kLabel,        "Pages fetched:",
     {120, 720, 1335, 255},    0,   kLightGrey},
    {"PagesFetchedBox",    "StatisticsFrame", kTextBox,      "",
     {1560, 720, 855, 285},    0,   kLightGrey},

    {"TimeoutsFrame",      "DatabaseFrame",   kFrame,        "Timeouts",
     {2880, 3720, 1695, 1095}, 0,   kLightGrey},
    {"Labels7",            "TimeoutsFrame",   kLabel,        "Database:",
     {120, 360, 855, 255},     0,   kLightGrey},
    {"DatabaseTimeoutBox", "TimeoutsFrame",   kTextBox,      nullptr,
     {1080, 360, 495, 285},    kTimeoutLength, kWhite},
    {"Labels8",            "TimeoutsFrame",   kLabel,        "Pages:",
     {120, 720, 615, 255},     0,   kLightGrey},
    {"PageTimeoutBox",     "TimeoutsFrame",   kTextBox,      nullptr,
     {1080, 720, 495, 285},    kTimeoutLength, kWhite},

    {"Frame2",             "DatabaseFrame",   kFrame,        "Bytes per page",
     {4680, 3720, 1575, 1095}, 0,   kLightGrey},
    {"MaxDownText",        "Frame2",          kTextBox,      nullptr,
     {120, 480, 1215, 285},    kByteLimitLength, kWhite},

    {"StartButton",        "DatabaseFrame",   kPushButton,   "Start",
     {6360, 3840, 1095, 975},  0,   kOwnColours},

    {"StopButton",         "DatabaseFrame",   kPushButton,   "Stop",
     {6360, 3840, 1095, 975},  0,   kOwnColours},

    {"FileFrame",          nullptr,           kFrame,        "Messages",
     {120, 4920, 7695, 1095},  0,   kTeal},
    {"MessagesTextBox",    "FileFrame",       kMessageLog,   nullptr,
     {240, 240, 7215, 735},    0,   kLightGrey},

    // Kept for the name only: the browser conversation of this platform needs
    // no text box of its own. Never shown.
    {"DummyTextBox",       nullptr,           kTextBox,      "Text1",
     {1080, 5760, 180, 285},   0,   kWhite},
};
// clang-format on

// As the window is read: container by container, each from top to bottom
// and, along a row, from left to right. An option group is one stop (Tab
// enters it at its selected option, the arrow keys move within it); the
// state light takes no focus (its one action is a click while it is blue).
constexpr const char* kTabOrder[] = {"DBComboBox",
                                     "SearchTextBox",
                                     "MaxLinksOption0",
                                     "MaxLinksOption1",
                                     "MaxLinksOption2",
                                     "MaxLinksOption3",
                                     "MaxLinksOption4",
                                     "MaxLinksOption5",
                                     "MaxLinksOption6",
                                     "FromBox",
                                     "ToBox",
                                     "PageDirBox",
                                     "PagePrefixBox",
                                     "PlacementOption0",
                                     "PlacementOption1",
                                     "FetchedHtmText",
                                     "BrowserButton",
                                     "LinksFollowedBox",
                                     "PagesFetchedBox",
                                     "DatabaseTimeoutBox",
                                     "PageTimeoutBox",
                                     "MaxDownText",
                                     "StartButton",
                                     "StopButton",
                                     "MessagesTextBox"};

}  // namespace

// The span points into a constant array that lives as long as the program, which lets
// BuiltControls keep it without a copy. A container has to stand above the rows that name it, as
// SearchFrame does above SearchTextBox. Offsets add up through the containers: SearchTextBox
// starts 120 + 240 + 720 = 1080 twips from the left of the client area, or 8 + 16 + 48 = 72 pixels
// at 15 twips each. StartButton and StopButton have the same rectangle and MainWindow hides one of
// the two, so a change to one rectangle has to be made to the other.
std::span<const ControlRow> MainWindowControls() { return kControls; }

// Each name has to be that of a table row, because MainWindow::SetTabOrder looks it up with Get,
// which ends the program otherwise. The order is independent of the row order: DBComboBox stands
// above SearchTextBox in the table but comes long after it here. Frames and labels are left out,
// and so is DummyTextBox, which stays hidden. StopButton and StartButton both have a place
// although one of them is hidden, since Qt passes over hidden widgets when Tab is pressed. A new
// control that takes the focus needs an entry here as well as its row.
std::span<const char* const> MainWindowTabOrder() { return kTabOrder; }

}  // namespace vok::window
