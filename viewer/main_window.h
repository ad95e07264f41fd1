#pragma once

#include <cstdint>

#include "catalogue/location_table.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/menu.h"
#include "platform/picture_box.h"
#include "platform/scroll_bar.h"

namespace tolvarn::viewer {

// The program's one window. It owns every control, the viewer state and the location
// table; all behaviour runs in its handlers, each named after the control and the
// notification it answers. The handlers are defined in one source file per concern, named
// beside each group below; those files have no header or class of their own.
class frmMain : public platform::Form {
 public:
  frmMain();

  // Start-up (main_window.cpp).
  void Form_Load();
  // Starts decoding the level that Form_Load shows first, before the window exists
  // (map_view.cpp).
  static void prefetchFirstLevel();

  // Level selection and the map view (map_view.cpp).
  void level_Click(std::int16_t index);
  void LoadLevel();
  void hs_Change();
  void vs_Change();
  std::int16_t mapExtent() const;

  // Window layout (window_layout.cpp).
  void Form_Resize();

  // Pointer readout (pointer_readout.cpp).
  void Picture1_MouseMove(std::int16_t button, std::int16_t shift, float x, float y);
  void Picture1_MouseDown(std::int16_t button, std::int16_t shift, float x, float y);

  // The controls, in the order the window creates them. Public, as on any form, so that
  // tests drive them as a user would.
  platform::ScrollBar vs;
  platform::ScrollBar hs;
  platform::PictureBox stor;
  platform::PictureBox Picture1;
  platform::Label lbl;
  platform::Menu mnufile;
  platform::Menu mnuLevel;
  platform::MenuItemArray level;

 private:
  // Both bars' maxima from mapExtent and the viewport's inner size; used by LoadLevel
  // and Form_Resize.
  void setScrollMaxima();

  std::int16_t curLevel = 0;
  std::int16_t tileScale = 0;
  LocationTable locationTable;
};

}  // namespace tolvarn::viewer
