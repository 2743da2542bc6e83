#!/bin/busybox sh
# The test machine's first process: every scenario of the real-kernel test in one boot. Lines from the
# callers start with their tag ("regs: open = 0"); lines of this script with "@ ".
/bin/busybox --install -s /bin
export PATH=/bin LD_LIBRARY_PATH=/opt/lib
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t securityfs security /sys/kernel/security
mkdir -p /tmp
M=/lib/modules
call() { /opt/mmpcall "$@"; }
# Waits until a caller pauses at pause:FILE.
waiting() { while [ ! -e "$1.waiting" ]; do sleep 0.05; done; }
go() { touch "$1"; while [ -e "$1" ]; do sleep 0.05; done; }
echo "@ booted"

# No port driver and no ppdev; one process tries, then again after each module is loaded.
MMP_PORT=parport0 call retry open pause:/tmp/go1 open pause:/tmp/go2 open id close &
waiting /tmp/go1
insmod $M/parport.ko
insmod $M/parport_pc.ko
echo "@ ports $(ls /proc/sys/dev/parport | tr '\n' ' ')"
go /tmp/go1
waiting /tmp/go2
insmod $M/ppdev.ko
while [ ! -e /dev/parport1 ]; do sleep 0.05; done
go /tmp/go2
wait
# The kernel numbers the ports in an order of its own: the test finds each one's output file by address.
for port in /proc/sys/dev/parport/parport*; do echo "@ base ${port##*/} $(cut -f1 $port/base-addr)"; done
base0=$(cut -f1 /proc/sys/dev/parport/parport0/base-addr)
base1=$(cut -f1 /proc/sys/dev/parport/parport1/base-addr)

# The registers against the hardware's, the claim only while open, strobes reaching the port's file.
echo "@ active before $(cat /proc/sys/dev/parport/parport0/devices/active)"
MMP_PORT=parport0 call regs open out:0x37A:0x0C out:0x378:0xA5 in:0x378 in:0x379 in:0x37A pause:/tmp/go3 \
    alldata out:0x378:0x51 out:0x37A:0x0D out:0x37A:0x0C out:0x378:0x4B out:0x37A:0x0D out:0x37A:0x0C \
    pause:/tmp/go4 close in:0x378 &
waiting /tmp/go3
echo "@ peek $(/opt/portpeek $base0)"
echo "@ active while open $(cat /proc/sys/dev/parport/parport0/devices/active)"
go /tmp/go3
waiting /tmp/go4
echo "@ peek after strobes $(/opt/portpeek $base0)"
go /tmp/go4
wait
echo "@ active after close $(cat /proc/sys/dev/parport/parport0/devices/active)"

# The second port, and switching to it.
MMP_PORT=parport1 call second open id out:0x37A:0x0C out:0x378:0x52 out:0x37A:0x0D out:0x37A:0x0C in:0x378 close
MMP_PORT=parport0 call switch open select:parport1 open id close
echo "@ peek second $(/opt/portpeek $base1)"

# Another process holds the port; once it has closed, the open succeeds.
MMP_PORT=parport0 call holder pid open pause:/tmp/go5 close &
holder=$!
waiting /tmp/go5
MMP_PORT=parport0 call other open pause:/tmp/go6 open close &
waiting /tmp/go6
go /tmp/go5
wait $holder
go /tmp/go6
wait

# The printer driver holds the port; once it is unloaded, the open succeeds.
insmod $M/lp.ko
MMP_PORT=parport0 call lp open pause:/tmp/go7 open close &
waiting /tmp/go7
rmmod lp
go /tmp/go7
wait

# A user outside group lp, then one in it.
chgrp lp /dev/parport0
chmod 660 /dev/parport0
su -s /bin/sh tester -c "MMP_PORT=parport0 LD_LIBRARY_PATH=/opt/lib /opt/mmpcall user open"
su -s /bin/sh member -c "MMP_PORT=parport0 LD_LIBRARY_PATH=/opt/lib /opt/mmpcall member open close"

# A port the kernel does not list.
MMP_PORT=parport5 call absent open

# The cost of a call through ppdev beside the raw instruction.
MMP_PORT=parport0 call bench open bench:4000 close

# Direct I/O, then the same under lockdown (as Secure Boot sets it); last, since it stays locked.
MMP_PORT=direct call direct open out:0x378:0x3C in:0x378 close
echo integrity > /sys/kernel/security/lockdown
echo "@ lockdown $(cat /sys/kernel/security/lockdown)"
MMP_PORT=direct call locked open

echo "@ done"
poweroff -f
