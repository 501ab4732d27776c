// The capture logs of the benchmarks, generated from a seed: realistic
// lines (the connection prompt and TOP menu, mail menus and mails,
// conference headers, message headers and Japanese message text, board and
// library lists, charges; a line in 20 or so holds a location marker), or
// long pasted paragraphs (a third of the message lines 60 to 170 cp932
// bytes of mostly kanji, a marker on a line in 60 or so); and the location
// markers the index pass looks for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace bench_log {

// An xorshift generator whose whole state is `seed`. Zero maps to itself under the shifts and
// xors, so a seed must be nonzero or each draw is 0. The generators below take it by reference; a
// copy would repeat the draws already made.
struct Random {
  std::uint64_t seed;
  std::uint32_t next() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<std::uint32_t>(seed >> 16);
  }
  // Gives 0 to limit - 1; a limit of 0 would divide by zero.
  std::size_t below(std::size_t limit) { return next() % limit; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) { return items[below(N)]; }
};

// An entry listed twice, such as "で" or "が", is picked twice as often as the others.
constexpr std::string_view words[] = {
    "今日は", "パソコン通信", "について", "質問です。", "ありがとうございました", "よろしく",
    "お願いします。", "ところで、", "ﾌｫｰﾗﾑ", "の", "会議室", "で", "話題", "が", "ありました",
    "ソフト", "インストール", "できない", "みたいです", "（笑）", "(^^;", "ですね。", "WTERM",
    "マクロ", "を", "書いて", "みました", "MS-DOS", "ver.6.2", "で", "動かして", "います。",
    "ハードディスク", "が", "一杯", "になって", "しまいました", "なるほど", "そうですか", "　",
    "それでは", "また", "来週", "お会い", "しましょう", "メモリ", "640KB", "の壁", "です",
    "ＥＭＳ", "ドライバ", "CONFIG.SYS", "に", "追加", "して", "再起動", "すると", "直ります",
};

constexpr std::string_view forums[] = {"FGALAPA", "FPCUPRO", "FMIDI", "FDOS", "FTRAVEL", "FCOOK"};
constexpr std::string_view names[] = {"山田　太郎", "鈴木花子", "ﾀﾅｶ ｲﾁﾛｳ", "佐藤", "mizuku", "高橋　一"};
constexpr std::string_view titles[] = {"RE:質問です", "はじめまして", "RE^2:WTERMのマクロ",
                                       "ソフトの件", "RE:ありがとう", "今日の話題"};
// These carry no line end; whoever appends one adds the CR LF.
constexpr std::string_view menu_lines[] = {
    " 1 読む      2 書く      3 検索      4 未読      E 終了",
    "番号または記号を入力してください >",
    " 1 会議室    2 掲示板    3 ライブラリ  4 参加者名簿",
    "コマンド >",
    " E:終了  T:TOP  B:戻る",
};

inline void append_text_line(std::string& out, Random& random, std::size_t longest = 77) {
  // Gives a target of 20 to `longest` bytes, so `longest` must be at least 20: at 19 the limit is
  // 0, and below that the unsigned subtraction wraps. The default 77 draws from 0 to 57.
  std::size_t target = 20 + random.below(longest - 19);
  std::string line;
  // The quote mark goes in before the filling loop, so its two bytes count towards the target. The
  // loop adds whole words and never cuts a character, so a line may run past the target by part of
  // its last word.
  if (random.below(6) == 0) line = "> ";
  while (line.size() < target) line.append(random.pick(words));
  out.append(line);
  out.append("\r\n");
}

// A message's header line, numbered on from `number`.
inline void append_message_header(std::string& out, Random& random, int& number) {
  char header[160];
  ++number;
  // The second number refers back three messages but not below 1: message 10 prints 00010/00007,
  // messages 1 to 4 print 00001. The picked views are copied into strings because %s needs a
  // terminated text. The padding of %-12s counts bytes, not characters.
  std::snprintf(header, sizeof header, "%05d/%05d QZX%05u  %-12s %-22s (95/09/%02u %02u:%02u)", number,
                std::max(1, number - 3), static_cast<unsigned>(random.below(99999)),
                std::string(random.pick(names)).c_str(), std::string(random.pick(titles)).c_str(),
                static_cast<unsigned>(1 + random.below(30)), static_cast<unsigned>(random.below(24)),
                static_cast<unsigned>(random.below(60)));
  out.append(header);
  out.append("\r\n");
}

// Writes a header, 3 to 27 body lines and a closing blank line. `number` is the caller's counter,
// so successive calls number their messages on.
inline void append_message(std::string& out, Random& random, int& number) {
  append_message_header(out, random, number);
  std::size_t lines = 3 + random.below(25);
  for (std::size_t i = 0; i < lines; ++i) {
    // The second draw is made only when the first fails, so the long line comes up in one of 80 of
    // the lines that are not blank.
    if (random.below(12) == 0) {
      out.append("\r\n");
    } else if (random.below(80) == 0) {
      // A line longer than one read.
      std::string line;
      while (line.size() < 100) line.append(random.pick(words));
      out.append(line);
      out.append("\r\n");
    } else {
      append_text_line(out, random);
    }
  }
  out.append("\r\n");
}

// Appends one complete session without clearing `out`, so callers can join sessions until they
// have enough bytes and cut the end themselves.
inline void append_session(std::string& out, Random& random) {
  out.append("Enter Connection-ID  --->SVC\r\n");
  out.append("NIFTY-Serve     TOP                                     95/09/04\r\n");
  for (std::string_view line : menu_lines) {
    out.append(line);
    out.append("\r\n");
  }
  out.append("電子メール（1:受信　2:送信　3:削除　E:終了）\r\n");
  std::size_t mails = random.below(4);
  // Declared outside the loop so that the mails of one session count on; the first prints
  // 00001/00001.
  int mail_number = 0;
  for (std::size_t i = 0; i < mails; ++i) {
    out.append("From: QZX48105  mizuku\r\nSubject: 今日のお知らせ\r\n");
    append_message(out, random, mail_number);
  }
  std::size_t visits = 2 + random.below(3);
  for (std::size_t visit = 0; visit < visits; ++visit) {
    std::string_view forum = random.pick(forums);
    int conference = static_cast<int>(1 + random.below(20));
    char conference_header[160];
    // The fixed pieces around the forum, the number and the date are the last five entries of
    // `location_markers`; a change here needs the same change there.
    std::snprintf(conference_header, sizeof conference_header,
                  "- %s  MES(%d):パソコン通信の部屋  95/09/04 -", std::string(forum).c_str(), conference);
    out.append(conference_header);
    out.append("\r\n");
    // A visit starts anywhere from 0 to 4999 and adds at most 79 messages, so the numbers stay
    // within the header's five digits.
    int number = static_cast<int>(random.below(5000));
    std::size_t messages = 20 + random.below(60);
    for (std::size_t i = 0; i < messages; ++i) append_message(out, random, number);
    out.append(random.pick(menu_lines));
    out.append("\r\n");
    if (random.below(2) == 0) {
      out.append("番号  登録者ID  登録日  参照  題名\r\n");
      for (int i = 0; i < 15; ++i) append_text_line(out, random);
    }
    if (random.below(3) == 0) {
      out.append("番号　総数　登録済　最新　　ライブラリ名\r\n");
      for (int i = 0; i < 8; ++i) append_text_line(out, random);
    }
  }
  out.append("利用料金情報    BILL\r\n今回の利用料金は  120円です。\r\n");
}

constexpr std::string_view kanji_words[] = {
    "漢字", "情報", "通信", "会議室", "利用者", "登録", "表示", "設定", "環境", "問題", "解決", "方法",
    "説明", "確認", "動作", "機能", "画面", "入力", "出力", "文字", "変換", "送信", "受信", "記録",
    "、", "。", "の", "を", "が", "に", "は", "ＥＭＳ", "　",
};

// A paragraph line pasted from elsewhere: 60 to 170 cp932 bytes, mostly
// kanji, now and then an ASCII word.
inline void append_paragraph_line(std::string& out, Random& random) {
  // The target is 60 to 170 bytes. Words are added while at least four bytes are left, then at
  // most three dots fill the gap: at 57 of 60 the line gets "...", while at 56 a four-byte word
  // fits exactly and a longer one runs past.
  std::size_t target = 60 + random.below(111);
  std::string line;
  while (line.size() + 4 <= target) line.append(random.below(10) == 0 ? random.pick(words) : random.pick(kanji_words));
  while (line.size() < target) line.push_back('.');
  out.append(line);
  out.append("\r\n");
}

// About a third of the lines are paragraphs, one in 15 is blank (a tenth of the other two thirds)
// and the rest are ordinary text.
inline void append_pasted_message(std::string& out, Random& random, int& number) {
  append_message_header(out, random, number);
  std::size_t lines = 10 + random.below(20);
  for (std::size_t i = 0; i < lines; ++i) {
    if (random.below(3) == 0) {
      append_paragraph_line(out, random);
    } else if (random.below(10) == 0) {
      out.append("\r\n");
    } else {
      // With 59 the ordinary lines' targets end just below the 60 at which a paragraph's begin.
      append_text_line(out, random, 59);
    }
  }
  out.append("\r\n");
}

// A session of long messages: the connection, the TOP and mail menus, two
// conferences of a dozen messages, the charges.
inline void append_pasted_session(std::string& out, Random& random) {
  out.append("Enter Connection-ID  --->SVC\r\n");
  out.append("NIFTY-Serve     TOP                                     95/09/04\r\n");
  out.append("電子メール（1:受信　2:送信　3:削除　E:終了）\r\n");
  for (int visit = 0; visit < 2; ++visit) {
    char conference_header[160];
    std::snprintf(conference_header, sizeof conference_header, "- %s  MES(%d):パソコン通信の部屋  95/09/04 -",
                  std::string(random.pick(forums)).c_str(), static_cast<int>(1 + random.below(20)));
    out.append(conference_header);
    out.append("\r\n");
    int number = static_cast<int>(random.below(5000));
    std::size_t messages = 10 + random.below(5);
    for (std::size_t i = 0; i < messages; ++i) append_pasted_message(out, random, number);
    out.append("番号または記号を入力してください >\r\n");
  }
  out.append("利用料金情報    BILL\r\n今回の利用料金は  120円です。\r\n");
}

enum class LogKind { realistic, pasted_paragraphs };

// Replaces any file at `path` with at most `bytes` bytes of sessions. Only about one chunk is held
// in memory at a time, whatever the size of the log.
inline void generate_log(const std::filesystem::path& path, std::size_t bytes, std::uint64_t seed,
                         LogKind kind = LogKind::realistic) {
  Random random{seed};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror("log");
    std::exit(1);
  }
  std::string chunk;
  std::size_t written = 0;
  while (written < bytes) {
    chunk.clear();
    // Whole sessions are added until the chunk reaches 1 MiB, so it usually ends somewhat larger,
    // and the next chunk starts with a new session.
    while (chunk.size() < (1u << 20)) {
      if (kind == LogKind::realistic) {
        append_session(chunk, random);
      } else {
        append_pasted_session(chunk, random);
      }
    }
    std::size_t piece = std::min(chunk.size(), bytes - written);
    // The log ends with a whole line, which converters take as it is.
    if (piece < chunk.size()) piece = std::string_view(chunk).substr(0, piece).rfind('\n') + 1;
    std::fwrite(chunk.data(), 1, piece, file);
    // A cut piece leaves `written` short of `bytes`, so the loop's own condition would start
    // another chunk; the break ends the log here.
    if (piece < chunk.size()) break;
    written += piece;
  }
  std::fclose(file);
}

// The benchmark hands each entry to grep as its own -e pattern, so a line counts once however many
// it holds. "/" also matches the message headers, through their dates. The longer entries must
// stay equal to the openings of the lines that the session functions write.
constexpr const char* location_markers[] = {
    "Enter Connection-ID  --->", "NIFTY-Serve     TOP", "利用料金情報    BILL",
    "電子メール（1:受信　2:送信", "番号  登録者ID  登録日  参照  題名", "番号　総数　登録済　最新　　ライブ",
    "- ", "MES(", "):", "/", " -",
};

}  // namespace bench_log
