#pragma once

#include <cstdint>

// The page's side of the backend (page.js), called from C++. Elements are named by the
// number the page gives them when it creates them; texts pass as UTF-8.
extern "C" {
int tolvarn_page_create_form(const char* caption);
void tolvarn_page_show_form(int firstFocus);
int tolvarn_page_client_width();
int tolvarn_page_client_height();
int tolvarn_page_is_hidden();
void tolvarn_page_started();

int tolvarn_page_create_menu(const char* caption);
int tolvarn_page_create_menu_item(int menu, const char* caption, std::uintptr_t array, int index);
void tolvarn_page_set_checked(int item, int checked);

// kind: 0 label, 1 viewport, 2 hidden picture holder.
int tolvarn_page_create_control(int kind);
int tolvarn_page_create_bar(int vertical, std::uintptr_t bar);
void tolvarn_page_show_bar(int bar, int low, int high, int value, double fraction, double share);
void tolvarn_page_place(int element, int left, int top, int width, int height);
void tolvarn_page_set_text(int element, const char* text);
void tolvarn_page_set_tab_order(const int* elements, int count);
void tolvarn_page_listen_to_viewport(int element, std::uintptr_t box);
void tolvarn_page_put_pixels(int element, const std::uint8_t* rgba, int width, int height, int x,
                             int y, int w, int h);
void tolvarn_page_remove(int element);

void tolvarn_page_show_report(const char* title, const char* text);
}

// The program's entries that the page calls for the browser's events (page.js names them).
extern "C" {
void tolvarn_web_form_resized();
void tolvarn_web_menu_click(std::uintptr_t array, int index);
void tolvarn_web_bar_step(std::uintptr_t bar, int step);
void tolvarn_web_bar_drag_end(std::uintptr_t bar, double fraction);
// kind 0 a move with the buttons held, 1 a press of one button.
void tolvarn_web_mouse(std::uintptr_t box, int kind, int button, int shift, float x, float y);
void tolvarn_web_wheel(std::uintptr_t box, int deltaX, int deltaY, int shift);
}
