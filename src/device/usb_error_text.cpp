/*
 * Maps a numeric transfer return code to a readable message in English or Russian. A fixed table
 * of code and text pairs is searched in order, and the first entry with a matching code supplies
 * the text. Zero means success and yields an empty string. A code missing from the table gets a
 * generic text that carries the number.
 */
#include "device/usb_error_text.h"

#include "core/messages.h"

namespace quorvel {

namespace {

// One table row: the code and its message in each language. A null Russian text makes the lookup
// fall back to the English one.
struct ErrorEntry {
    int code;
    const char* english;
    const char* russian; // nullptr: the English text is used in both languages
};

// The table has gaps in its codes, so a linear search is used rather than indexing. A missing code
// such as -15 or -26 reaches the generic fallback text.
constexpr ErrorEntry kErrors[] = {
    {-116, "LibUsb: Time-out", "LibUsb: Тайм-аут"},
    {-1, "LibUsb: Operation not permitted", "LibUsb: Операция запрещена"},
    {-2, "LibUsb: No entry, ENOFILE, no such file or directory",
     "LibUsb: Нет такого файла или папки"},
    {-3, "LibUsb: No such process", "LibUsb: Нет такого процесса"},
    {-4, "LibUsb: Interrupted function call", "LibUsb: Прерванный вызов функции"},
    {-5, "LibUsb: I/O error", "LibUsb: Ошибка ввода/вывода"},
    {-6, "LibUsb: No such device or address", "LibUsb: Нет такого устройства или адреса"},
    {-7, "LibUsb: Arg list too long", "LibUsb: Слишком длинный список аргументов"},
    {-8, "LibUsb: Exec format error", "LibUsb: Ошибка формата"},
    {-9, "LibUsb: Bad file descriptor", "LibUsb: Неверный дескриптор"},
    {-10, "LibUsb: No child processes", "LibUsb: Нет порожденных процессов"},
    {-11, "LibUsb: Resource temporarily unavailable", "LibUsb: Ресурс временно недоступен"},
    {-12, "LibUsb: Not enough space", "LibUsb: Не хватает места"},
    {-13, "LibUsb: Permission denied", "LibUsb: Доступ запрещен"},
    {-14, "LibUsb: Bad address", "LibUsb: Неверный адрес"},
    {-16, "LibUsb: strerror reports \"Resource device\"", nullptr},
    {-17, "LibUsb: File exists", "LibUsb: Файл существует"},
    {-18, "LibUsb: Improper link (cross-device link?)", "LibUsb: Неправильная ссылка"},
    {-19, "LibUsb: No such device", "LibUsb: Нет такого устройства"},
    {-20, "LibUsb: Not a directory", "LibUsb: Нет такой папки"},
    {-21, "LibUsb: Is a directory", nullptr},
    {-22, "LibUsb: Invalid argument", "LibUsb: Неправильный аргумент"},
    {-23, "LibUsb: Too many open files in system",
     "LibUsb: Слишком много открытых файлов в системе"},
    {-24, "LibUsb: Too many open files", "LibUsb: Слишком много открытых файлов"},
    {-25, "LibUsb: Inappropriate I/O control operation",
     "LibUsb: Неправильная операция ввода/вывода"},
    {-27, "LibUsb: File too large", "LibUsb: Файл слишком велик"},
    {-28, "LibUsb: No space left on device", "LibUsb: Нет свободного места на устройстве"},
    {-29, "LibUsb: Invalid seek (seek on a pipe?)", nullptr},
    {-30, "LibUsb: Read-only file system", "LibUsb: Файловая система только для чтения"},
    {-31, "LibUsb: Too many links", "LibUsb: Слишком много ссылок"},
    {-32, "LibUsb: Broken pipe", "LibUsb: Обрыв в канале"},
    {-33, "LibUsb: Domain error (math functions)", nullptr},
    {-34, "LibUsb: Result too large (possibly too small)",
     "LibUsb: Результат слишком велик (или мал)"},
    {-38, "LibUsb: Filename too long", "LibUsb: Слишком длинное имя файла"},
    {-41, "LibUsb: Directory not empty", "LibUsb: Папка не пуста"},
};

} // namespace

std::string UsbErrorText(int code, Lang lang) {
    // Zero is checked before the table, so success never shows a message.
    if (code == 0) return {};
    for (const ErrorEntry& e : kErrors) {
        if (e.code != code) continue;
        // Russian is chosen only when the row has a Russian text. For example, code -21 gives the
        // English text in both languages.
        if (lang == Lang::Russian && e.russian) return e.russian;
        return e.english;
    }
    // Reached for any code not in the table, positive ones included. For example, -15 gives
    // "LibUsb: Error -15".
    return "LibUsb: Error " + std::to_string(code);
}

} // namespace quorvel
