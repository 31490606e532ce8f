#include "shell/app/startup.hpp"

int main() { pelkrow::run(); }
