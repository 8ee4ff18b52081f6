#include "window/option_group_tab.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace vok::window {

namespace {

// Tab stops at the selected option alone. Qt itself gives the option that
// takes the focus the Tab stop of its group (and takes it from the others);
// this follows the selection as well, which the program and the mouse change
// without moving the focus.
void FollowTheSelection(QButtonGroup* group) {
  QAbstractButton* selected = group->checkedButton();
  if (selected == nullptr) return;
  for (QAbstractButton* button : group->buttons()) {
    const Qt::FocusPolicy policy = button->focusPolicy();
    button->setFocusPolicy(button == selected ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

}  // namespace

void KeepTabOnTheSelectedOption(QButtonGroup* group) {
  FollowTheSelection(group);
  QObject::connect(group, &QButtonGroup::buttonToggled, group,
                   [group](QAbstractButton*, bool checked) {
                     if (checked) FollowTheSelection(group);
                   });
}

}  // namespace vok::window
