// Window layout: fits the viewport, both scroll bars and the status line to the window
// on every size notification, then sets the scroll ranges and repaints.

#include "viewer/main_window.h"

namespace tolvarn::viewer {

void frmMain::Form_Resize() {
  if (isMinimised()) {
    return;
  }

  // Each length is read back from the control that holds it, since writing rounds it to
  // whole pixels; a result below zero is clamped to 0 by the control itself. The form's
  // allowance for its frame is what the outer size holds beyond the client area.
  Picture1.setWidth(width() - vs.width() - kWidthAllowance);
  Picture1.setHeight(height() - hs.height() - lbl.height() - kHeightAllowance);
  hs.setWidth(Picture1.width());
  hs.setTop(Picture1.height());
  vs.setLeft(Picture1.width());
  vs.setHeight(Picture1.height());
  lbl.setTop(hs.height() + Picture1.height());
  lbl.setWidth(width() - kWidthAllowance);

  setScrollMaxima();

  // A horizontal position past the new end goes back to the map's left edge; a vertical
  // one goes to the end, so the map's bottom edge lies on the viewport's bottom edge.
  // setMax has already pulled each value into its range, so these act only on a reversed
  // bar (the viewport larger than the map), where every value above Max is past the end.
  if (hs.value() > hs.max()) {
    hs.setValue(hs.min());
  }
  if (vs.value() > vs.max()) {
    vs.setValue(vs.max());
  }

  hs_Change();
}

}  // namespace tolvarn::viewer
