#pragma once
#include <string>

namespace testart {

// Puts the build's compiled art in rt::Library::instance() at density 1, as the game loads it:
// read once per test program and shared by every test after, until one clears the library.
// Page pixels are decoded as tests draw them. False with the reason when the art cannot load.
bool useBuiltArt(std::string* error);

// Empties the library for the next test's art. A failure names how many objects made from it
// outlived their test.
void clearLibrary();

}  // namespace testart
