/*
 * Hands the command line to VantoraMain and returns its result.
 */
#include "runtime/ProgramEntry.h"

int main(int argc, char *argv[])
{
    return VantoraMain(argc, argv);
}
