#pragma once

class QButtonGroup;

namespace vok::window {

// Makes an option group one stop of Tab and Shift+Tab, entered at its
// selected option: from either side the focus lands on the option that is
// selected, where Space changes nothing, and the next Tab or Shift+Tab
// leaves the group. The arrow keys still move within it. The group's
// buttons must be in it before the call.
void KeepTabOnTheSelectedOption(QButtonGroup* group);

}  // namespace vok::window
