// The fixed screens of the program flow: the intro screen, the four error
// screens and the user's stop, which ends with status 1.
#pragma once

void show_intro_screen();
[[noreturn]] void fail_macro_create(const char* macro_file_name);
[[noreturn]] void fail_log_open(const char* log_file_name);
[[noreturn]] void fail_res_create(const char* res_file_name);
[[noreturn]] void fail_memo_create();
// The user chose to stop (at the mail question or the viewer's exit menu):
// a clear screen, the cursor shown, normal colours, status 1.
[[noreturn]] void end_at_user_stop();
