/*
 * Flushes the message before blocking on input; locals are not destroyed.
 */
#include "framework/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

void fatalStop(const std::string& message) {
    std::cout << message << std::endl;
    std::getchar();
    std::exit(1);
}
