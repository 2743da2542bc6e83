#pragma once

// Stands in for the C library's <sys/io.h> in the direct-I/O driver's test, which puts this folder first on
// its include path: the port instructions and ioperm become calls into the test's recording fake
// (tests/driver/direct_port_test.cpp), so no register of the machine is touched.
extern "C" {
int ioperm(unsigned long from, unsigned long count, int turnOn);
unsigned char inb(unsigned short port);
void outb(unsigned char value, unsigned short port);
}
