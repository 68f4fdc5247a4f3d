// Bounded, repeatable fuzzing of one parser in-process: real inputs are mutated with a
// fixed seed, each mutant is handed to the parser, and the run stops at the first input
// that crashes, hangs, writes outside its box or gets an answer the parser does not
// document. Such an input is saved so that it can become an ordinary test's fixture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::string;

// A small deterministic generator (xorshift), the same on every machine.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next();
  // 0 .. bound-1; 0 when bound is 0.
  size_t Below(size_t bound) { return bound ? Next() % bound : 0; }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  uint32_t state_;
};

// One mutant of `input`: a few of bit flips, byte stores, truncation, slices removed or
// repeated, and 32-bit fields set to 0, to the maximum or past the end.
void MutateBytes(Random& random, Bytes* input);

// Where a parser that writes files may write: a folder that is emptied before every input.
struct Box {
  std::wstring path;  // without a trailing backslash
  std::wstring With(const std::wstring& name) const { return path + L"\\" + name; }
};

struct Target {
  const char* name;
  // Extra mutations that know the format (encodings, length fields, long lines); the
  // generic ones run too. May be empty.
  std::function<void(Random&, Bytes*)> shape;
  // Runs the parser on one input. Empty: the answer is one the parser documents; else
  // what was wrong with it.
  std::function<std::string(const Bytes&, const Box&)> run;
  // Inputs made in code (for parsers whose real inputs are composed at run time); they
  // join the seed files given on the command line.
  std::function<std::vector<Bytes>()> make_seeds;
};

// The hex dump of the start of `bytes`, for messages.
std::string Preview(const Bytes& bytes, size_t limit = 32);

// Command line: [--count N] [--seed S] [--limit-ms T] [--failures FOLDER]
// [--replay FILE] [SEED FILE...]. Each seed is run unchanged first. Prints one summary line
// "fuzz NAME inputs=... accepted=... crashes=... hangs=... escapes=... wrong=... ms=..."
// and returns 0 when every input got a documented answer.
int Main(int argc, wchar_t** argv, const Target& target);

}  // namespace fuzz
