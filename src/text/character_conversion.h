// One character converted through the platform's own tables (iconv on
// POSIX, the system's code-page conversion on Windows), appended to
// `output`; false when the other side has no such character.  The tables of
// cp932_characters.h and log_decoder_tables.h, which every conversion of
// text goes through, are built on the list forms below, which ask the
// platform about many characters at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool convert_cp932_character(std::string_view character, std::string& utf8);
bool convert_utf8_character(std::string_view character, std::string& cp932);

// Characters one after another in `bytes`, the one at `index` ending where
// `ends[index]` says: the input of a list conversion and its results.
struct CharacterList {
  std::vector<char> bytes;
  std::vector<std::uint32_t> ends;

  void add(std::string_view character) {
    for (char byte : character) bytes.push_back(byte);  // a character is a few bytes
    ends.push_back(static_cast<std::uint32_t>(bytes.size()));
  }
  std::size_t size() const { return ends.size(); }
  std::string_view operator[](std::size_t index) const {
    std::uint32_t begin = index == 0 ? 0 : ends[index - 1];
    return {bytes.data() + begin, ends[index] - begin};
  }
};

// Every character of a list, each converted exactly as the function of one
// character converts it alone: `results` holds what that function appends
// for it, at the same index, and `refused` is set at that index where it
// returns false (the result then empty).
struct ConvertedCharacters {
  CharacterList results;
  std::vector<bool> refused;
};

ConvertedCharacters convert_cp932_characters(const CharacterList& characters);
ConvertedCharacters convert_utf8_characters(const CharacterList& characters);

// A list converted by calling `convert_character` on each of its
// characters: the list forms' results by definition, and their way where
// the platform has no quicker one.
inline ConvertedCharacters convert_one_by_one(const CharacterList& characters,
                                              bool (*convert_character)(std::string_view, std::string&)) {
  ConvertedCharacters converted;
  converted.results.ends.reserve(characters.size());
  converted.refused.resize(characters.size());
  for (std::size_t index = 0; index < characters.size(); ++index) {
    std::string result;
    bool taken = convert_character(characters[index], result);
    converted.refused[index] = !taken;
    converted.results.add(taken ? std::string_view(result) : std::string_view());
  }
  return converted;
}
