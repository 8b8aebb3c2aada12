// The engine's argument vectors in the standalone player.
#include "player/engine_arguments.h"

#include <utility>

// Puts the program word before a run's arguments and lays a null-terminated pointer vector over
// the stored strings. The pointers lead into words_, so it must not change afterwards.
EngineArguments::EngineArguments(std::vector<std::string> words) : words_(std::move(words)) {
  for (std::string& word : words_) vector_.push_back(word.data());
  vector_.push_back(nullptr);
}

std::vector<std::string> Command_line_words(int argc, char** argv) {
  std::vector<std::string> words = {kProgramWord};
  // Starts at 1 because the program word replaces argv[0].
  for (int i = 1; i < argc; i++) words.emplace_back(argv[i]);
  return words;
}

std::vector<std::string> Applet_words(const std::string& path) { return {kProgramWord, path}; }

std::string Command_line_text(const std::string& path) { return std::string(kProgramWord) + " \"" + path + "\""; }
