#pragma once

#include "platform/ui/Win.h"

namespace parvex {

class Settings;

// What the main dialog starts with besides its defaults (app/StartUp.cpp).
struct StartUp {
    CStringList roots;             // from the command line, display form: Primary, Secondary
    Settings* settings = nullptr;  // non-owning; nothing is remembered or saved when null
};

}  // namespace parvex
