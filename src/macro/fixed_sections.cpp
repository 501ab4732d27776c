/*
 * Puts the mail question and the log-off question on the screen and appends two constant tables of
 * WTERM macro lines to the macro file. The mail answer travels as a MailHandling through the
 * caller to write_start_section, where it fills the one placeholder of the start table. The
 * log-off answer goes back as a bare key, and the caller decides from it whether
 * write_logoff_section is called. The macro file must be open before either section is written,
 * since the line writer drops text for a file that is not open.
 */
#include "macro/fixed_sections.h"

#include "core/banners.h"
#include "core/console.h"
#include "core/screens.h"
#include "macro/macro_file.h"

namespace {

// The start section: greeting, the way to the mail, the mail loop; the mail's
// "after reading" menu is answered with {after_reading}.
constexpr std::string_view start_lines[] = {
    "###################################################\n",
    "#  ＷＴＥＲＭ  マクロプログラム  ＮＩＦＴＹ用     #\n",
    "#   BY.mizuku.[QZX48105] 1995.12.26. tobi482.EXE  #\n",
    "#-------------------------------------------------#\n",
    "#  このmacroはプログラムより行を挿入変更しました。#\n",
    "###################################################\n",
    "START:\n",
    "     PRINTCR(\" \")\n",
    "     PRINTCR(\"■■■ わぁ～い　ＮＩＦＴＹだぁ ■■■\")\n",
    "     PRINTCR(\" \")\n",
    "     SWITCH\n",
    "        CASE(\"メールが\")\n",
    "            WAIT(\"通届いていま\")\n",
    "            WAIT(\"\\010＞\")\n",
    "            GOTO(\"MAILDAYO\")\n",
    "        CASE(\"今週のお知らせ    NEW\")\n",
    "            WAIT(\"番号またはコマンド (改行でトップメニュー)\")\n",
    "            WAIT(\"＞\")\n",
    "            SEND(\"\\R\")\n",
    "            GOTO(\"START\")\n",
    "        CASE(\"NIFTY-Serve \")\n",
    "            WAIT(\"＞\")\n",
    "     END\n",
    "GOTO(\"FORUMSAN\")\n",
    "MAILDAYO:\n",
    "     SEND(\"MAIL\\r\")\n",
    "     WAIT(\"電子メール（1:受信　2:送信\")\n",
    "     WAIT(\"＞\")\n",
    "     SEND(\"1\\R\")\n",
    "     WAIT(\"受信数：\")\n",
    "     a$=\" \"\n",
    "     GETS(a$,\" \")\n",
    "PAKUMON:\n",
    "     PRINTCR(\"■■ ＭＡＩＬ■■ \")\n",
    "     SEND(a$)\n",
    "     SEND(\"\\r\")\n",
    "MAILLP:\n",
    "     SWITCH\n",
    "      CASE(\"続き (改行で表示　E:終了)\")\n",
    "         SEND(\"\\R\")\n",
    "         GOTO(\"MAILLP\")\n",
    "      CASE(\"受信後 (1:削除  2:保存  3:返信  \")\n",
    "         SEND(\"{after_reading}\\R\")\n",
    "         WAIT(\"電子メール（1:受信　2:送信　3:送\")\n",
    "         WAIT(\"\\010＞\")\n",
    "         SUB(c$,a$,\"1\")\n",
    "         a$=c$\n",
    "         IFE>(a$,\"1\")\n",
    "             SEND(\"1\\R\")\n",
    "         IFE>(a$,\"1\")\n",
    "             WAIT(\"受信数\")\n",
    "         IFE>(a$,\"1\")\n",
    "             GOTO(PAKUMON)\n",
    "         SEND(\"E\\R\")\n",
    "     END\n",
    "GOTO(\"START\")\n",
    "FORUMSAN:\n",
    "     VCLEAR\n",
    "####[ TOBI482.EXE & NIFTY.MAC ]###\n",
};
// The log-off section.
constexpr std::string_view logoff_lines[] = {
    "     SEND(\"BYE\\R\")\n",
    "     PRINTCR(\"■■■ ＮＩＦＴＹ ばいびぃ～ (..)■■■\")\n",
    "     WAIT(\"HOST NAME?\")\n",
    "     WAIT(\"*\")\n",
    "     SEND(\"OFF\\R\")\n",
    "     VCLEAR\n",
    "###[ TOBI482.EXE & NIFTY.MAC ]###\n",
};

// Whatever key read_key returns ends the wait, since its value is not looked at. Row 20 lies below
// the answer text on row 16, which stays readable meanwhile.
void wait_for_enter() {
  move_cursor(20, 0);
  set_color(0);
  print_text("   [enter]してね。");
  read_key();
}

}  // namespace

MailHandling ask_mail_handling_or_stop() {
  clear_screen();
  show_title_line();
  show_version_line();
  set_color(0);
  move_cursor(4, 0);
  print_text("  ■ これより[Nifty.mac]に MAIL 読みだし機能を組込みます。 \n");
  move_cursor(6, 0);
  set_color(0);
  print_text("  ■ [1] MAILは読んだら削除します｡ \n");
  move_cursor(8, 0);
  set_color(36);
  print_text("  ■ [2] MAILは読んでも削除しない。\n");
  move_cursor(10, 0);
  set_color(0);
  print_text("  ■ [3] ほんなこたぁ、いいから終了(MSDOS)する。\n");
  move_cursor(12, 0);
  print_text("           [1]yes [2]no  [3]END  ?");
  int key = read_key();
  // The question is blanked once answered. Its text is 34 columns wide, 11 blanks and 23 from [1]
  // to the question mark, so a longer question needs a larger count here.
  move_cursor(12, 0);
  print_blanks(34);
  move_cursor(16, 0);
  set_color(33);
  // Keeping is the start value, so only '1' makes the macro delete mail. '2', Enter or a mistyped
  // key lands in the last branch and keeps it; the question is not asked again.
  MailHandling mail_handling = MailHandling::keep;
  if (key == '1') {
    mail_handling = MailHandling::delete_after_reading;
    print_text("  ■ MAILは読んだら、消してしまうんだぁ～～～\n");
  } else if (key == '3') {
    print_text("  ■ お上からの圧力に負けて、緊急停止いたします。（笑）\n");
    wait_for_enter();
    end_at_user_stop();
  } else {
    print_text("  ■ MAILは読んでも消さずにまた見るんだぁ～～～\n");
  }
  wait_for_enter();
  return mail_handling;
}

void write_start_section(DosTextFile& macro, MailHandling mail_handling) {
  // 1 deletes the mail, E leaves the menu and keeps it.
  const bool delete_mail = mail_handling == MailHandling::delete_after_reading;
  // Marks the point a failed write cuts the file back to, so it has to come before the first line
  // of the section.
  begin_macro_section(macro);
  // The answer reaches a single line: SEND("{after_reading}\R") is written as SEND("1\R") or
  // SEND("E\R"). The other lines hold no placeholder and go out unchanged.
  write_macro_lines(macro, start_lines, {{"after_reading", delete_mail ? "1" : "E"}});
  set_color(0);
}

// Unlike the start section, this one sets no mark of its own. The caller calls begin_macro_section
// first; without that, a failed write would also take back the ENDSET line written before it.
void write_logoff_section(DosTextFile& macro) { write_macro_lines(macro, logoff_lines); }

// Expects a screen already cleared, with its title lines drawn by the caller. The key is returned
// unchecked, and as the caller compares it with '2' alone, Enter or a stray key adds the log-off
// section.
int ask_auto_off() {
  move_cursor(5, 0);
  set_color(36);
  print_text(" ■　Nifty を　ばいびぃ(AUTO-OFF)マクロを付加します");
  set_color(0);
  move_cursor(7, 0);
  set_color(37);
  print_text("    OFFしますか？");
  print_text("    [1]yes [2]no ?");
  return read_key();
}
