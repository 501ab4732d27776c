// The editor of the reply dialog.  The command line (the editor name, a
// blank, the file name) runs through /bin/sh and the dialog waits for it.  When the name is "vz" and no vz is installed, the
// user's own editor ($VISUAL, else $EDITOR, else vi) is run instead.
//
// On a UTF-8 terminal the editor is given a UTF-8 copy of the file and what
// it saved comes back as cp932; a file the user did not change keeps its
// bytes.  Characters that cp932 cannot hold are stored as 〓 and the screen
// says how many, as it says when the result could not be stored.  The copy
// never stays behind.
#pragma once

#include <string_view>

void run_editor(std::string_view editor_name, std::string_view file_name);
