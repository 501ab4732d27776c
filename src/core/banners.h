// The program's fixed banners: the title line on row 1, the version line on
// row 24 and the closing box.
#pragma once

void show_title_line();
void show_version_line();
void show_closing_box();
