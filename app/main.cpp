// SPDX-License-Identifier: MIT
#include "app/startup.h"

int main(int argc, char *argv[])
{
    Program program(argc, argv);
    return program.run();
}
