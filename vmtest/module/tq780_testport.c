// SPDX-License-Identifier: GPL-2.0
/*
 * A second keyboard port of the PC's kind (8042, translated) for the kernel test, so that
 * atkbd and serio_raw take it as they take the real one. Its keyboard is not in the kernel:
 * every byte the kernel sends to the keyboard can be read from /dev/tq780-testport, and every
 * byte written there arrives as the keyboard's. The test relays that file to a program on the
 * host behind one of the VM's serial lines.
 *
 * A second port stands for a keyboard on a serial line (RS232, PS/2 over serial), which atkbd
 * drives and serio_raw does not: its keyboard is here, answering FA (FA AB 83 to the identity
 * command F2, FA AA to the reset FF).
 */
#include <linux/fs.h>
#include <linux/kfifo.h>
#include <linux/miscdevice.h>
#include <linux/module.h>
#include <linux/poll.h>
#include <linux/serio.h>
#include <linux/slab.h>
#include <linux/uaccess.h>
#include <linux/wait.h>
#include <linux/workqueue.h>

static struct serio *port;
static atomic_t registered = ATOMIC_INIT(0);
static DEFINE_SPINLOCK(lock);
static DEFINE_KFIFO(to_keyboard, unsigned char, 1024);
static DECLARE_WAIT_QUEUE_HEAD(readers);

/* Called by the serio core (atomic context) for each byte the kernel sends. */
static int port_write(struct serio *serio, unsigned char b)
{
	unsigned long flags;

	spin_lock_irqsave(&lock, flags);
	kfifo_put(&to_keyboard, b);
	spin_unlock_irqrestore(&lock, flags);
	wake_up_interruptible(&readers);
	return 0;
}

static ssize_t dev_read(struct file *f, char __user *buf, size_t len, loff_t *off)
{
	unsigned char tmp[64];
	unsigned long flags;
	unsigned int n;
	int err;

	if (len > sizeof(tmp))
		len = sizeof(tmp);
	err = wait_event_interruptible(readers, !kfifo_is_empty(&to_keyboard));
	if (err)
		return err;
	spin_lock_irqsave(&lock, flags);
	n = kfifo_out(&to_keyboard, tmp, len);
	spin_unlock_irqrestore(&lock, flags);
	if (copy_to_user(buf, tmp, n))
		return -EFAULT;
	return n;
}

static ssize_t dev_write(struct file *f, const char __user *buf, size_t len, loff_t *off)
{
	size_t i;
	unsigned char b;

	for (i = 0; i < len; i++) {
		if (get_user(b, buf + i))
			return -EFAULT;
		serio_interrupt(port, b, 0);
	}
	return len;
}

static __poll_t dev_poll(struct file *f, poll_table *wait)
{
	poll_wait(f, &readers, wait);
	return (kfifo_is_empty(&to_keyboard) ? 0 : EPOLLIN | EPOLLRDNORM) | EPOLLOUT | EPOLLWRNORM;
}

/*
 * The port appears when the relay first opens its device: atkbd probes a new port at once,
 * and the probe must find the keyboard there.
 */
static int dev_open(struct inode *inode, struct file *f)
{
	if (atomic_xchg(&registered, 1) == 0)
		serio_register_port(port);
	return 0;
}

static struct serio *serial;
static DEFINE_SPINLOCK(serial_lock);
static DEFINE_KFIFO(serial_replies, unsigned char, 256);

/* The serial keyboard's replies go out from a work item, as from an interrupt. */
static void serial_answer(struct work_struct *work)
{
	unsigned char b;
	unsigned long flags;

	for (;;) {
		spin_lock_irqsave(&serial_lock, flags);
		if (!kfifo_get(&serial_replies, &b)) {
			spin_unlock_irqrestore(&serial_lock, flags);
			return;
		}
		spin_unlock_irqrestore(&serial_lock, flags);
		serio_interrupt(serial, b, 0);
	}
}
static DECLARE_WORK(serial_work, serial_answer);

static int serial_write(struct serio *serio, unsigned char b)
{
	unsigned long flags;

	spin_lock_irqsave(&serial_lock, flags);
	kfifo_put(&serial_replies, 0xfa);
	if (b == 0xf2) {
		kfifo_put(&serial_replies, 0xab);
		kfifo_put(&serial_replies, 0x83);
	} else if (b == 0xff) {
		kfifo_put(&serial_replies, 0xaa);
	}
	spin_unlock_irqrestore(&serial_lock, flags);
	schedule_work(&serial_work);
	return 0;
}

static const struct file_operations dev_fops = {
	.owner = THIS_MODULE,
	.open = dev_open,
	.read = dev_read,
	.write = dev_write,
	.poll = dev_poll,
	.llseek = noop_llseek,
};

static struct miscdevice dev = {
	.minor = MISC_DYNAMIC_MINOR,
	.name = "tq780-testport",
	.fops = &dev_fops,
	.mode = 0600,
};

static int __init testport_init(void)
{
	int err = misc_register(&dev);

	if (err)
		return err;
	port = kzalloc(sizeof(*port), GFP_KERNEL);
	if (!port) {
		misc_deregister(&dev);
		return -ENOMEM;
	}
	port->id.type = SERIO_8042_XL;
	port->write = port_write;
	strscpy(port->name, "TQ780 test KBD port", sizeof(port->name));
	strscpy(port->phys, "tq780test/serio0", sizeof(port->phys));

	serial = kzalloc(sizeof(*serial), GFP_KERNEL);
	if (!serial) {
		kfree(port);
		misc_deregister(&dev);
		return -ENOMEM;
	}
	serial->id.type = SERIO_RS232;
	serial->id.proto = SERIO_PS2SER;
	serial->write = serial_write;
	strscpy(serial->name, "TQ780 test serial port", sizeof(serial->name));
	strscpy(serial->phys, "tq780test/serio1", sizeof(serial->phys));
	serio_register_port(serial);
	return 0;
}

static void __exit testport_exit(void)
{
	serio_unregister_port(serial);
	cancel_work_sync(&serial_work);
	if (atomic_read(&registered))
		serio_unregister_port(port);
	else
		kfree(port);
	misc_deregister(&dev);
}

module_init(testport_init);
module_exit(testport_exit);
MODULE_DESCRIPTION("Keyboard ports for the TQ780 kernel test");
MODULE_LICENSE("GPL");
