// The entry points the program resolves but never calls on a bulk meter
// (asynchronous, control and driver calls): all refuse. Kept apart from
// usb.h, whose prototypes they do not need to follow.

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))
#define STUB_REFUSED(name)                                                                         \
    STUB_EXPORT int name() {                                                                       \
        return -1;                                                                                 \
    }
STUB_REFUSED(usb_bulk_setup_async)
STUB_REFUSED(usb_cancel_async)
STUB_REFUSED(usb_clear_halt)
STUB_REFUSED(usb_control_msg)
STUB_REFUSED(usb_free_async)
STUB_REFUSED(usb_get_descriptor)
STUB_REFUSED(usb_get_descriptor_by_endpoint)
STUB_REFUSED(usb_get_string)
STUB_REFUSED(usb_get_string_simple)
STUB_REFUSED(usb_install_driver_np)
STUB_REFUSED(usb_install_driver_np_rundll)
STUB_REFUSED(usb_install_needs_restart_np)
STUB_REFUSED(usb_install_service_np)
STUB_REFUSED(usb_install_service_np_rundll)
STUB_REFUSED(usb_interrupt_read)
STUB_REFUSED(usb_interrupt_setup_async)
STUB_REFUSED(usb_interrupt_write)
STUB_REFUSED(usb_isochronous_setup_async)
STUB_REFUSED(usb_reap_async)
STUB_REFUSED(usb_reap_async_nocancel)
STUB_REFUSED(usb_reset)
STUB_REFUSED(usb_resetep)
STUB_REFUSED(usb_set_altinterface)
STUB_REFUSED(usb_submit_async)
STUB_REFUSED(usb_touch_inf_file_np)
STUB_REFUSED(usb_touch_inf_file_np_rundll)
STUB_REFUSED(usb_uninstall_service_np)
STUB_REFUSED(usb_uninstall_service_np_rundll)
STUB_EXPORT void* usb_get_version(void) {
    return nullptr;
}
