#pragma once
// The program's own resource pack ("wke_res", one member "index.html"),
// built from the page at build time and compiled in as a constant.

#include <cstdint>
#include <span>

std::span<const uint8_t> programPack();
