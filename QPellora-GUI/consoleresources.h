#pragma once

// The console's pictures (":/kkm", ":/logo_cash", ":/zelmar_logo") live in
// a static library: a window that shows one loads them first.
namespace ConsoleResources {
void load();
}
