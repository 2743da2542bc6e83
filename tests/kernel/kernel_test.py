#!/usr/bin/env python3
"""The driver against a real Linux kernel: boots the machine's own Debian kernel under QEMU (TCG) with an
initramfs holding the built driver, libieee1284, a caller and a register reader, and two emulated ISA
parallel ports whose output goes to files. The machine's script (guest-init.sh) runs every scenario in one
boot; this checks what it printed, the ports' output files, and prints the figures."""

import argparse
import glob
import gzip
import lzma
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MODULES = ["parport", "parport_pc", "ppdev", "lp"]

HELD_BY_PROGRAM = r"parport0 is held by another program, mmpcall \(process {holder}\): close it and try again"

# Each caller's lines, in order (regular expressions matched whole).
EXPECTED = {
    "retry": [
        r"open = 1",
        r"reason = the kernel lists no parallel port parport0 \(/proc/sys/dev/parport\): load its driver "
        r"\(sudo modprobe parport_pc\) and try again, or use the simulated port",
        r"open = 1",
        r"reason = no /dev/parport0: the ppdev module is not loaded: load it \(sudo modprobe ppdev\) and try again",
        r"open = 0",
        r"id = MMP Linux driver 1\.0 \(libieee1284, /dev/parport0\)",
        r"close",
    ],
    "regs": [r"open = 0", r"in 0x378 = 0xA5", r"in 0x379 = (?P<status>0x[0-9A-F]{2})",
             r"in 0x37A = (?P<control>0x[0-9A-F]{2})", r"alldata mismatches = 0", r"close", r"in 0x378 = 0xFF"],
    "second": [r"open = 0", r"id = MMP Linux driver 1\.0 \(libieee1284, /dev/parport1\)", r"in 0x378 = 0x52",
               r"close"],
    "switch": [r"open = 0", r"select parport1 = 0", r"open = 0",
               r"id = MMP Linux driver 1\.0 \(libieee1284, /dev/parport1\)", r"close"],
    "holder": [r"pid = (?P<holder>\d+)", r"open = 0", r"close"],
    "other": [r"open = 1", r"reason = " + HELD_BY_PROGRAM, r"open = 0", r"close"],
    "lp": [r"open = 1",
           r"reason = parport0 is held by the printer driver lp: unload it \(sudo rmmod lp\) and try again",
           r"open = 0", r"close"],
    "user": [r"open = 1",
             r"reason = no permission to use /dev/parport0: join group lp \(sudo adduser \$USER lp\), "
             r"then log out and in again"],
    "member": [r"open = 0", r"close"],
    "absent": [r"open = 1",
               r"reason = the kernel lists no parallel port parport5, only parport0 and parport1: choose one of "
               r"those \(Port > Choose Port\.\.\.\)"],
    "bench": [r"open = 0", r"bench MMPOutp/outb = (?P<outp>[0-9.]+), MMPInp/inb = (?P<inp>[0-9.]+) (?P<rounds>\(.*\))", r"close"],
    "direct": [r"open = 0", r"in 0x378 = 0x3C", r"close"],
    "locked": [r"open = 1",
               r"reason = no direct I/O at 0x378: the kernel is locked down \(integrity, as Secure Boot sets it\), "
               r"which forbids it even to root; use the kernel's port through ppdev \(parport0\)"],
}


def find_kernel(given):
    """The installed kernel with its modules folder: the newest /boot/vmlinuz-* whose modules exist."""
    candidates = [given] if given else sorted(glob.glob("/boot/vmlinuz-*"), key=os.path.getmtime, reverse=True)
    for kernel in candidates:
        version = os.path.basename(kernel)[len("vmlinuz-"):]
        if os.path.isdir(f"/lib/modules/{version}") and os.access(kernel, os.R_OK):
            return kernel, f"/lib/modules/{version}"
    sys.exit("no readable /boot/vmlinuz-* with its modules in /lib/modules: install linux-image-amd64")


def module_bytes(modules_dir, name):
    for path in glob.glob(f"{modules_dir}/kernel/drivers/**/{name}.ko*", recursive=True):
        with open(path, "rb") as file:
            data = file.read()
        if path.endswith(".xz"):
            return lzma.decompress(data)
        if path.endswith(".gz"):
            return gzip.decompress(data)
        if path.endswith(".ko"):
            return data
    sys.exit(f"kernel module {name} not found under {modules_dir}")


def shared_libraries(*programs):
    """The libraries the programs load, with the dynamic loader, as ldd resolves them."""
    found = set()
    for program in programs:
        out = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            match = re.search(r"(/\S+) \(0x", line)
            if match and "libmmp.so" not in line:
                found.add(match.group(1))
    return sorted(found)


class Cpio:
    """A newc cpio archive, the initramfs format, written without root: nodes are only entries."""

    def __init__(self):
        self.data = bytearray()
        self.inode = 1

    def add(self, name, mode, body=b"", rdev=(0, 0)):
        header = "070701" + "".join(f"{value:08X}" for value in (
            self.inode, mode, 0, 0, 1, 0, len(body), 0, 0, rdev[0], rdev[1], len(name) + 1, 0))
        self.inode += 1
        self.data += header.encode() + name.encode() + b"\0"
        self.data += b"\0" * (-len(self.data) % 4)
        self.data += body
        self.data += b"\0" * (-len(self.data) % 4)

    def folder(self, name):
        self.add(name, 0o040755)

    def file(self, name, body, mode=0o644):
        self.add(name, 0o100000 | mode, body)

    def close(self):
        self.add("TRAILER!!!", 0)
        return bytes(self.data)


def build_initramfs(path, modules_dir, driver, caller, peek):
    archive = Cpio()
    made = set()

    def folders(name):
        parts = name.split("/")
        for i in range(1, len(parts)):
            folder = "/".join(parts[:i])
            if folder not in made:
                made.add(folder)
                archive.folder(folder)

    def copy(source, name, mode=0o755):
        folders(name)
        with open(source, "rb") as file:
            archive.file(name, file.read(), mode)

    for folder in ["bin", "dev", "proc", "sys", "tmp", "etc", "opt/lib", "lib/modules"]:
        folders(folder + "/x")
    archive.add("dev/console", 0o020600, rdev=(5, 1))
    copy(os.path.join(HERE, "guest-init.sh"), "init")
    copy(shutil.which("busybox"), "bin/busybox")
    copy(caller, "opt/mmpcall")
    copy(peek, "opt/portpeek")
    copy(driver, "opt/lib/libmmp.so.1")
    for library in shared_libraries(caller, driver):
        copy(os.path.realpath(library), library.lstrip("/"))
    for name in MODULES:
        archive.file(f"lib/modules/{name}.ko", module_bytes(modules_dir, name))
    archive.file("etc/passwd", b"root:x:0:0::/:/bin/sh\ntester:x:1000:1000::/tmp:/bin/sh\n"
                               b"member:x:1001:1001::/tmp:/bin/sh\n")
    archive.file("etc/group", b"root:x:0:\nlp:x:7:member\ntester:x:1000:\nmember:x:1001:\n")
    with open(path, "wb") as file:
        file.write(archive.close())


def boot(kernel, initramfs, output, timeout):
    ports = [os.path.join(output, f"port{n}.out") for n in (0, 1)]
    for port in ports:
        open(port, "wb").close()
    command = ["qemu-system-x86_64", "-machine", "pc", "-accel", "tcg", "-m", "256", "-nodefaults",
               "-no-reboot", "-display", "none", "-serial", "stdio", "-kernel", kernel, "-initrd", initramfs,
               "-append", "console=ttyS0 panic=-1 quiet"]
    # The kernel numbers the ports in an order of its own (see check). IRQs 7 and 3: a level-triggered
    # 5 stormed.
    for n, (base, irq) in enumerate([(0x378, 7), (0x278, 3)]):
        command += ["-chardev", f"file,id=lpt{n},path={ports[n]}",
                    "-device", f"isa-parallel,chardev=lpt{n},iobase={base:#x},irq={irq}"]
    start = time.monotonic()
    result = subprocess.run(command, capture_output=True, timeout=timeout)
    spent = time.monotonic() - start
    console = result.stdout.decode(errors="replace")
    with open(os.path.join(output, "console.log"), "w") as file:
        file.write(console)
    outputs = []
    for port in ports:
        with open(port, "rb") as file:
            outputs.append(file.read())
    return console, outputs, spent


def check(console, outputs):
    failures = []
    lines = [line.rstrip("\r") for line in console.splitlines()]

    def script(key):
        """What the machine's script printed after "@ key "."""
        return next((line[len(key) + 3:] for line in lines if line.startswith(f"@ {key} ")), "")

    if "@ done" not in lines:
        failures.append("the machine's script did not finish")
    found = {}
    for tag, expected in EXPECTED.items():
        got = [line[len(tag) + 2:] for line in lines if line.startswith(tag + ": ")]
        if len(got) != len(expected):
            failures.append(f"{tag}: expected {len(expected)} lines, got {got}")
            continue
        for pattern, line in zip(expected, got):
            match = re.fullmatch(pattern.replace("{holder}", found.get("holder", r"\d+")), line)
            if not match:
                failures.append(f"{tag}: {line!r} does not match {pattern!r}")
            else:
                found.update(match.groupdict())

    match = re.search(r"data (0x\w+) status (0x\w+) control (0x\w+)", script("peek"))
    open_peek = match.groups() if match else None
    if not open_peek:
        failures.append("no register reading while the port was open")
    else:
        data, status, control = open_peek
        if data != "0xA5":
            failures.append(f"the data register holds {data}, the driver wrote 0xA5")
        if found.get("status") != status:
            failures.append(f"MMPInp(0x379) gave {found.get('status')}, the register holds {status}")
        if int(control, 16) & 0x0F != 0x0C:
            failures.append(f"the control register holds {control}, the driver wrote 0x0C to its line bits")
        if found.get("control") and int(found["control"], 16) & 0x0F != 0x0C:
            failures.append(f"MMPInp(0x37A) gave {found['control']}, the line bits written were 0x0C")
    for key, holder in [("active before", "none"), ("active while open", "ppdev0"), ("active after close", "none")]:
        if script(key) != holder:
            failures.append(f"{key}: the kernel lists {script(key)!r} as holding parport0, expected {holder}")

    # The output file of each parportN, by its base address (the options give 0x378 first).
    by_base = {0x378: outputs[0], 0x278: outputs[1]}
    for port, sent in [("parport0", b"QK"), ("parport1", b"R")]:
        base = int(script(f"base {port}") or -1)
        if by_base.get(base) != sent:
            failures.append(f"{port} (base {base:#x}) output {by_base.get(base)!r}, the strobes sent {sent!r}")
    return failures, found, open_peek


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--caller", required=True)
    parser.add_argument("--peek", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--kernel", help="default: the newest /boot/vmlinuz-* with modules")
    parser.add_argument("--timeout", type=int, default=400)
    args = parser.parse_args()

    os.makedirs(args.output, exist_ok=True)
    kernel, modules_dir = find_kernel(args.kernel)
    initramfs = os.path.join(args.output, "initramfs.cpio")
    build_initramfs(initramfs, modules_dir, args.driver, args.caller, args.peek)
    console, outputs, spent = boot(kernel, initramfs, args.output, args.timeout)
    failures, found, open_peek = check(console, outputs)

    print(f"kernel {kernel}, machine run {spent:.1f} s (console in {args.output}/console.log)")
    if open_peek:
        print(f"registers while open: data {open_peek[0]}, status {open_peek[1]}, control {open_peek[2]}; "
              f"through the driver: status {found.get('status')}, control {found.get('control')}")
    if "outp" in found:
        print(f"per-call cost through ppdev beside the raw instruction: MMPOutp/outb {found['outp']}, "
              f"MMPInp/inb {found['inp']} {found['rounds']}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
