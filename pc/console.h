// DOS console services over the screen device: text-cursor output with an
// attribute (1-based positions over the whole screen, as the DOS calls
// count them), key input without and with echo, and line input.  All output
// goes into video memory of the shown page; the presenter shows it.
#pragma once

#include <cstdint>
#include <ctime>

void gotoxy(int col, int row);     // 1-based
int wherex();
int wherey();
void textattr(int attribute);
void textcolor(int fc);
void textbackground(int bc);
void normvideo();                  // the attribute found at start (07h)
void clrscr();                     // clears the shown page with the current attribute, cursor to (1, 1)
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* s);
int putch(int c);

// getch: an ordinary key gives its character; an extended key gives 0 on
// one call and its scan code on the next.  getche also echoes the character
// at the console cursor.  kbhit: non-zero while a key is waiting (sleeps in
// the pump when none is, like the BIOS peek).
int getch();
int getche();
int kbhit();

// Reads a line with echo at the console cursor into buf (at most size - 1
// characters, NUL-ended); Backspace edits, Enter ends.  Returns the length.
int cgets_bounded(char* buf, int size);

// The local date and time (DOS getdate / gettime).
struct dosdate_t { int year, month, day; };
struct dostime_t { int hour, minute, second, hundredths; };
void get_date(dosdate_t* d);
void get_time(dostime_t* t);
