/* Reads the three registers of the port at the given base address with the processor's own in
   instruction, beside any driver: the kernel's register state as the hardware holds it. Static, so that
   the test machine needs no library for it. Prints "0x378: data 0xFF status 0xD8 control 0xCC". */
#include <stdio.h>
#include <stdlib.h>
#include <sys/io.h>

int main(int argc, char* argv[])
{
    const unsigned base = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 0) : 0x378;
    if (ioperm(base, 3, 1) != 0) {
        perror("ioperm");
        return 1;
    }
    printf("0x%X: data 0x%02X status 0x%02X control 0x%02X\n", base, inb(base), inb(base + 1), inb(base + 2));
    return 0;
}
