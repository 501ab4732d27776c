// The fixed screens of the program flow: the intro screen and the four
// error screens, each of which ends the program with status 1.
#pragma once

void show_intro_screen();
[[noreturn]] void fail_macro_create();
[[noreturn]] void fail_log_open();
[[noreturn]] void fail_res_create();
[[noreturn]] void fail_memo_create();
