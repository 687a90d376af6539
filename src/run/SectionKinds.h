#pragma once
#include <span>

#include "run/SectionKind.h"

// Every kind of section, by number: entry i is the kind whose type is i.
std::span<const SectionKind* const> sectionKinds();
// The kind with this number; null when there is none (PIRANHAS, BUBBLES, -1, ...).
const SectionKind* findSectionKind(int type);
