#include "reply/up_sections.h"

#include <cstdint>

#include "core/decimal_text.h"
#include "core/program_state.h"
#include "macro/macro_file.h"
#include "macro/macro_value.h"

namespace {

// A reply: to the forum, into the conference, then RE to the message (or SAY
// for a new one), upload the reply file and register it.
constexpr std::string_view res_up_template_lines[] = {
    "#======[FGALEL]======#\n",
    "PRINTCR(\"■■■　ＦＧＡＬＥＬ     だよーん (..) ■■■\")\n",
    "   SEND(\"GO FGALEL\\R\")\n",
    "   WAIT(\"FGALEL\")\n",
    "   WAIT(\":お知らせ\")\n",
    "   WAIT(\"E:終了\")\n",
    "   WAIT(\"\\010＞\")\n",
    "#======[MES 2]=======#\n",
    "   SEND(\"MES 2\\R\")\n",
    "   WAIT(\"－会議室\")\n",
    "   WAIT(\"2\")\n",
    "   WAIT(\"電子会議 (1:発\")\n",
    "   WAIT(\"\\010＞\")\n",
    "#======[RES ]========#\n",
    "LOOP1:\n",
    "   STRCAT(E$,\"FILNAME\")\n",
    "   JUMPFILEN(E$,\"ENDLABEL\")\n",
    "   SEND(\"RE 1682\\R\")\n",
    "   SWITCH\n",
    "     #=====[MISS]======#\n",
    "     CASE(\"◆番号又はコマンドを入力して下さい◆\")\n",
    "         WAIT(\"電子会議 (1:発\")\n",
    "         WAIT(\"\\010＞\")\n",
    "         GOTO(\"loop1\")\n",
    "     CASE(\"属性 (1:メッセージ　2:コメント)\")\n",
    "     CASE(\"へのコメント\")\n",
    "         WAIT(\"本文（300 行まで　終了\")\n",
    "         IFFILEY(E$)\n",
    "         UPTEXT(2,E$)\n",
    "         SEND(\"/E\\R\")\n",
    "         WAIT(\"修正 (1:修正する　2:しな\")\n",
    "         WAIT(\"：\")\n",
    "         SEND(\"2\\R\")\n",
    "         WAIT(\"登録 (1:登録する  2:しな\")\n",
    "         WAIT(\"：\")\n",
    "         SEND(\"1\\R\")\n",
    "         WAIT(\"登録完了\")\n",
    "         IFFILEY(E$)\n",
    "         DELFILE(E$)\n",
    "         WAIT(\"電子会議 (1:発\")\n",
    "         WAIT(\"\\010＞\")\n",
    "         SEND(\"TT\\R\")\n",
    "    #=====[ GOMI ]======#\n",
    "    CASE (\"電子会議 (1:発\")\n",
    "         WAIT(\"\\010＞\")\n",
    "         SEND(\"TT\\R\")\n",
    "   END\n",
    "endlavel:\n",
    "#======[ TOP MENU ]=====#\n",
    "     SWITCH\n",
    "         CASE(\"NIFTY-Serve \")\n",
    "              WAIT(\"1. サービス案内・検索\")\n",
    "              WAIT(\"\\010＞\")\n",
    "         CASE(\"＞\")\n",
    "              SEND(\"TT\\R\")\n",
    "              WAIT(\"NIFTY-Serve \")\n",
    "              WAIT(\"1. サービス案内・検索\")\n",
    "              WAIT(\"\\010＞\")\n",
    "    END\n",
    "VCLEAR\n",
    "###[ TOBI482.EXE & NIFTY.MAC ]###\n",
};

// A mail: to the mail service, upload the reply file with a title and one
// recipient, send it.
constexpr std::string_view mail_up_template_lines[] = {
    "#======[MAIL]======#\n",
    "PRINTCR(\"■■■　ＭＡＩＬ　ＵＰだよーん (..) ■■■\")\n",
    "   SEND(\"GO MAIL\\R\")\n",
    "   WAIT(\"電子メール（1:受信　2:送信　\")\n",
    "   WAIT(\"\\010＞\")\n",
    "   STRCAT(E$,\"FILNAME\")\n",
    "   JUMPFILEN(E$,\"ENDLABEL\")\n",
    "   SEND(\"2\\R\")\n",
    "   WAIT(\"本文（300 行まで　終\")\n",
    "   IFFILEY(E$)\n",
    "   UPTEXT(2,E$)\n",
    "   SEND(\"/E\\R\")\n",
    "   WAIT(\"修正 (1:修正する　2:しな\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"2\\R\")\n",
    "   WAIT(\"題名 (漢字で20文字まで)\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"電子メールだよん\\R\")\n",
    "   WAIT(\"確認\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"1\\R\")\n",
    "   WAIT(\"宛先 (IDか同報グル\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"MAILIDSET\\R\")\n",
    "   WAIT(\"(1:OK  2:NG)\")\n",
    "   SEND(\"1\\R\")\n",
    "   WAIT(\"宛先 (IDか同報グル\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"\\R\")\n",
    "   WAIT(\"送信 (1:送信する　2:しな\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"1\\R\")\n",
    "   WAIT(\"送信完了\")\n",
    "   IFFILEY(E$)\n",
    "   DELFILE(E$)\n",
    "   WAIT(\"電子メール（1:受信　2:送信　\")\n",
    "endlavel:\n",
    "   SEND(\"TT\\R\")\n",
    "VCLEAR\n",
    "###[ TOBI482.EXE & NIFTY.MAC ]###\n",
};

}  // namespace

const MacroTemplate res_up_template{res_up_template_lines};
const MacroTemplate mail_up_template{mail_up_template_lines};

namespace {

// A composed line: a fixed text, one value from the program state, a fixed
// text, and the line feed.
struct ComposedLine {
  std::string_view before;
  std::string_view after;
};

// Every composed line must fit the line buffer with the longest value its
// field can hold, every byte of it a double quote that becomes two, so that
// no value is ever cut or runs into the next line.
template <std::size_t ValueCapacity>
constexpr bool fits_line_buffer(ComposedLine line) {
  return line.before.size() + 2 * (ValueCapacity - 1) + line.after.size() + 1 <= MacroLineBuffer::max_length;
}

// A composed line is one line of the macro, whatever the value holds.
template <std::size_t Capacity>
void compose(MacroLineBuffer& line, ComposedLine pieces, const FixedText<Capacity>& value) {
  line.assign(pieces.before);
  append_macro_value(line, value.view());
  line.append(pieces.after);
  line.append("\n");
}

constexpr std::size_t forum_capacity = decltype(ProgramState::reply_forum)::capacity;
constexpr std::size_t file_name_capacity = decltype(ProgramState::res_file_name)::capacity;
constexpr std::size_t title_capacity = decltype(ProgramState::reply_title)::capacity;
constexpr std::size_t mail_id_capacity = decltype(ProgramState::mail_to_id)::capacity;

// RES-up lines that are composed.
constexpr int res_banner_index = 0;
constexpr int res_title_index = 1;
constexpr int res_go_index = 2;
constexpr int res_forum_wait_index = 3;
constexpr int res_mes_index = 8;
constexpr int res_mes_wait_index = 10;
constexpr int res_start_label_index = 14;
constexpr int res_file_index = 15;
constexpr int res_jump_index = 16;
constexpr int res_message_index = 17;
constexpr int res_retry_index = 23;
constexpr int res_attribute_case_index = 24;
constexpr int res_comment_case_index = 25;
constexpr int res_register_wait_index = 33;
constexpr int res_end_label_index = 47;

constexpr std::string_view res_banner_line =
    "#######[tobi482.exe]  このmacroは返事アップをします。##########\n";
constexpr ComposedLine res_title_line{"   PRINTCR(\"■■■　", "  res-upだよーん (..) ■■■\")"};
constexpr ComposedLine res_go_line{"   SEND(\"GO ", "\\R\")"};
constexpr ComposedLine res_forum_wait_line{"   WAIT(\"", "\")"};
constexpr ComposedLine res_mes_line{"   SEND(\"MES ", "\\R\")"};
constexpr ComposedLine res_mes_wait_line{"   WAIT(\"", "\")"};
constexpr ComposedLine res_start_label_line{"RESUP", ":"};
constexpr ComposedLine res_file_line{"   STRCAT(E$,\"", "\")"};
constexpr ComposedLine res_jump_line{"   JUMPFILEN(E$,\"REND", "\")"};
constexpr std::string_view res_say_line = "SEND(\"SAY\\R\")\n";
constexpr ComposedLine res_comment_line{"   SEND(\"RE ", "\\R\")"};
constexpr ComposedLine res_retry_line{"        GOTO(\"RESUP", "\")"};
constexpr std::string_view res_macro_marker_line = "     #======[ res macro]=====#\n";
constexpr std::string_view res_attribute_answer_line = "        SEND(\"1\\R\")\n";
constexpr ComposedLine res_end_label_line{"REND", ":"};

// A new message is asked for its title before it is registered; these lines
// stand in place of the wait for the register prompt.
constexpr std::string_view res_title_question_line = "        WAIT(\"題名 (漢字で20文字まで)\")\n";
constexpr ComposedLine res_title_answer_line{"        SEND(\"", "\\R\")"};
constexpr std::string_view res_title_confirm_lines[] = {
    "        WAIT(\"確認\")\n",
    "        WAIT(\"1:OK  2:NG\")\n",
    "        SEND(\"1\\R\")\n",
};

// MAIL-up lines that are composed.
constexpr int mail_file_index = 5;
constexpr int mail_jump_index = 6;
constexpr int mail_title_index = 17;
constexpr int mail_recipient_index = 23;
constexpr int mail_end_label_index = 36;

constexpr ComposedLine mail_file_line{"   STRCAT(E$,\"", "\")"};
constexpr ComposedLine mail_jump_line{"   JUMPFILEN(E$,\"REND", "\")"};
constexpr ComposedLine mail_title_line{"        SEND(\"", "\\R\")"};
constexpr ComposedLine mail_recipient_line{"        SEND(\"", "\\R\")"};
constexpr ComposedLine mail_end_label_line{"REND", ":"};

static_assert(fits_line_buffer<forum_capacity>(res_title_line));
static_assert(fits_line_buffer<forum_capacity>(res_go_line));
static_assert(fits_line_buffer<forum_capacity>(res_forum_wait_line));
static_assert(fits_line_buffer<file_name_capacity>(res_file_line));
static_assert(fits_line_buffer<file_name_capacity>(mail_file_line));
static_assert(fits_line_buffer<title_capacity>(res_title_answer_line));
static_assert(fits_line_buffer<title_capacity>(mail_title_line));
static_assert(fits_line_buffer<mail_id_capacity>(mail_recipient_line));

}  // namespace

void write_res_up_section() {
  const bool new_message = state.reply_to_number == 0;
  const DecimalText conference = decimal(state.conference_number);
  const DecimalText message = decimal(state.reply_to_number);
  const DecimalText section = decimal(state.up_sequence);

  begin_macro_section();
  walk_template(res_up_template, [&](int index, MacroLineBuffer& line) {
    switch (index) {
      case res_banner_index: line.assign(res_banner_line); break;
      case res_title_index: compose(line, res_title_line, state.reply_forum); break;
      case res_go_index: compose(line, res_go_line, state.reply_forum); break;
      case res_forum_wait_index: compose(line, res_forum_wait_line, state.reply_forum); break;
      case res_mes_index: compose(line, res_mes_line, conference); break;
      case res_mes_wait_index: compose(line, res_mes_wait_line, conference); break;
      case res_start_label_index: compose(line, res_start_label_line, section); break;
      case res_file_index: compose(line, res_file_line, state.res_file_name); break;
      case res_jump_index: compose(line, res_jump_line, section); break;
      case res_message_index:
        if (new_message) {
          line.assign(res_say_line);
        } else {
          compose(line, res_comment_line, message);
        }
        break;
      case res_retry_index: compose(line, res_retry_line, section); break;
      case res_attribute_case_index:
        if (!new_message) line.assign(res_macro_marker_line);
        break;
      case res_comment_case_index:
        if (new_message) line.assign(res_attribute_answer_line);
        break;
      case res_register_wait_index:
        if (new_message) {
          write_macro_line(res_title_question_line);
          compose(line, res_title_answer_line, state.reply_title);
          write_macro_line(line.view());
          for (std::string_view confirm : res_title_confirm_lines) write_macro_line(confirm);
          return LineAction::skip;
        }
        break;
      case res_end_label_index: compose(line, res_end_label_line, section); break;
      default: break;
    }
    return LineAction::write;
  });
}

void write_mail_up_section() {
  const DecimalText section = decimal(state.up_sequence);

  begin_macro_section();
  walk_template(mail_up_template, [&](int index, MacroLineBuffer& line) {
    switch (index) {
      case mail_file_index: compose(line, mail_file_line, state.res_file_name); break;
      case mail_jump_index: compose(line, mail_jump_line, section); break;
      case mail_title_index: compose(line, mail_title_line, state.reply_title); break;
      case mail_recipient_index: compose(line, mail_recipient_line, state.mail_to_id); break;
      case mail_end_label_index: compose(line, mail_end_label_line, section); break;
      default: break;
    }
    return LineAction::write;
  });
}
