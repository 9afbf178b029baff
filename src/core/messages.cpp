/*
 * Holds the program's bilingual texts in two fixed tables of Russian and English pairs. One table
 * is indexed by message number; the other holds the main window's own texts. For an index it
 * returns the text in a chosen language or in the current program-wide one. Each table becomes a
 * TextColumns object of std::string on its first lookup, and every lookup goes through Lookup,
 * which picks the column by whether the language is Russian. The current language lives in an
 * atomic that any thread may read or change. Msg and MainWindowText read that atomic on each call,
 * while the In forms take the language from the caller.
 */
#include "core/messages.h"

#include "core/text_table.h"

#include <array>
#include <atomic>

namespace quorvel {
namespace {

// Entry m of the program-wide table is kMessages[m]. Entries that callers
// join with file names keep their trailing space or opening quote.
constexpr std::array<TextPair, kMessageCount> kMessages{{
    // Program name.
    {"QUORVEL", "QUORVEL"}, // 0
    // Menus and commands.
    {"Файл", "File"},                                                 // 1
    {"Новый проект", "New project"},                                  // 2
    {"Открыть проект...", "Open project..."},                         // 3
    {"Открыть последний", "Last opened project..."},                  // 4
    {"Очистить историю открытых файлов", "Clearing the list"},        // 5
    {"Сохранить проект", "Save project"},                             // 6
    {"Сохранить проект как...", "Save project as..."},                // 7
    {"Закрыть проект", "Close project"},                              // 8
    {"Удаление проекта", "Delete project"},                           // 9
    {"Печать отчета...", "Print Report..."},                          // 10
    {"Выход", "Exit"},                                                // 11
    {"Отменить последнее действие", "Undo the last action"},          // 12
    {"Повторить", "Redo"},                                            // 13
    {"Прибор", "Instrument"},                                         // 14
    {"Считать", "Read"},                                              // 15
    {"Изменение названий объектов", "Changing the names of objects"}, // 16
    {"Скриншот", "Screenshot"},                                       // 17
    {"Синхронизация времени с ПК", "Time Synchronization with PC"},   // 18
    {"Параметры", "Parameters"},                                      // 19
    {"Язык (Language)", "Language (Язык)"},                           // 20
    {"Русский (Russian)", "Russian (Русский)"},                       // 21
    {"Английский (English)", "English (Английский)"},                 // 22
    {"Тип графиков спектра", "Types of spectrum graphs"},             // 23
    {"Гистограмма", "Histogram"},                                     // 24
    {"Линейный", "Linear"},                                           // 25
    {"Смешанный", "Mixed"},                                           // 26
    {"Автоустановка часов прибора", "Automatic time setting"},        // 27
    {"Справка", "Help"},                                              // 28
    {"Справка", "Help"},                                              // 29
    {"О программе...", "About..."},                                   // 30
    // Tabs.
    {"Описание", "Comment"},                    // 31
    {"Виброизмерения", "Vibro measurements"},   // 32
    {"Декремент затухания", "Decay decrement"}, // 33
    {"Регистрация", "Recording"},               // 34
    // Result table headers.
    {"Дата", "Date"},                       // 35
    {"Время", "Time"},                      // 36
    {"Номер", "Number"},                    // 37
    {"Объект", "Object"},                   // 38
    {"Сигнал", "Signal"},                   // 39
    {"Диапазон, Гц", "Range, Hz"},          // 40
    {"Длительность, сек", "Duration, sec"}, // 41
    {"Длительность", "Duration"},           // 42
    // Context menus of tables and charts.
    {"Копировать таблицу в буфер обмена", "Copy table to clipboard"},       // 43
    {"Копировать выделенное в буфер обмена", "Copy selected to clipboard"}, // 44
    {"Сортировать таблицу по возрастанию", "Sort table ascending"},         // 45
    {"Сортировать таблицу по убыванию", "Sort table descending"},           // 46
    {"Сортировать блок по возрастанию", "Sort block ascending"},            // 47
    {"Сортировать блок по убыванию", "Sort block descending"},              // 48
    {"Удалить выделенные строки", "Delete selected rows"},                  // 49
    {"Копировать график (изображение)", "Copy the graph (image)"},          // 50
    {"Копировать данные графика", "Copy chart data"},                       // 51
    {"Копировать данные видимой части графика",
     "Copy data from the visible part of the graph"},   // 52
    {"Печать графика", "Printing a graph"},             // 53
    {"Показывать точки отсчетов", "Show point counts"}, // 54
    {"Масштаб по умолчанию", "Default scale"},          // 55
    // Captions.
    {"Комментарий", "Comment"},                      // 56
    {"Пожалуйста, подождите...", "Please, wait..."}, // 57
    {"Спектр сигнала", "Signal spectrum"},           // 58
    // Device operations and statuses.
    {"Чтение версии", "Version Read"},                                                       // 59
    {"Чтение параметров", "Parameters Read"},                                                // 60
    {"Чтение снимка экрана...", "Screenshot reading..."},                                    // 61
    {"Снимок экрана прочитан", "Screenshot readed"},                                         // 62
    {"Снимок экрана сохранен в файл \"", "The screen image is saved into a file \""},        // 63
    {"Снимок экрана сохранен в буфер обмена", "The screen image is saved to the clipboard"}, // 64
    {"Параметры прочитаны", "Param Readed"},                                                 // 65
    {"Параметры записаны", "Param Writed"},                                                  // 66
    {"Нет данных для копирования", "No data to copy"},                                       // 67
    {"Проверьте подключение", "Check Connection"},                                           // 68
    {"Ошибка чтения", "Read error"},                                                         // 69
    {"Ошибка записи", "Write error"},                                                        // 70
    {"Выбранные результаты удалены", "The selected results deleted"},                        // 71
    {"Чтение содержимого EEPROM", "Reading the contents of EEPROM"},                         // 72
    {"Чтение содержимого EEPROM завершено", "Reading the contents of EEPROM is complete"},   // 73
    {"Время установлено успешно", "Time is successful"},                                     // 74
    {"Время не установлено, ошибка", "Time not set, error"},                                 // 75
    {"Время не установлено, не поддерживается данным прибором",
     "Time is not set, not supported by this device"}, // 76
    // Files and projects.
    {"Не удается создать папку ", "Can't create folder "},                        // 77
    {"Не удается открыть файл ", "Can not open file "},                           // 78
    {"Не удается удалить файл ", "Can not delete file "},                         // 79
    {"Не удается переименовать файл ", "Can not rename file "},                   // 80
    {"\" в \"", "\" to \""},                                                      // 81
    {"Создан новый проект \"", "New project created \""},                         // 82
    {"Файл проекта не найден", "The project file was not found"},                 // 83
    {"Не удается сохранить файл ", "Can't save file "},                           // 84
    {"\nПовторить попытку записи?", "\nRetry write attempt?"},                    // 85
    {"История сообщений строки состояния", "History of posts in the status bar"}, // 86
    {"Ошибка распаковки файла: ", "File unpacking error: "},                      // 87
    // Parameters menu, status line hints, errors, report options.
    {"Выбор оформления", "Skin selection"},                // 88
    {"Рамка вокруг окна", "The Border around the window"}, // 89
    {"Выбрано оформление: \"", "Skin selected: \""},       // 90
    {"Нажмите, чтобы открыть окно истории сообщений",
     "Click to open the message history window"},                                    // 91
    {"Нажмите для прерывания чтения данных", "Click to interrupt the data reading"}, // 92
    {"Нажмите, чтобы остановить копирование", "Click to stop copying"},              // 93
    {"Нажмите, чтобы пропустить текущий этап чтения",
     "Click to skip reading the current process"}, // 94
    {"Не удалось создать папку во временном каталоге Windows.\n"
     "Дальнейшая работа невозможна",
     "Failed to create a folder in the temporary Windows directory.\n"
     "No further work is possible"}, // 95
    {"Ошибка подключения USB. Выключите прибор, перезапустите программу",
     "USB connection error. Turn off the device, restart the program"},    // 96
    {"Ошибка связи по USB", "USB communication error"},                    // 97
    {"Данные изменены. Сохранить в файл?", "Data changed. Save to file?"}, // 98
    {"Файл не читается или поврежден", "File is not readable or damaged"}, // 99
    {"Отчет", "Report"},                                                   // 100
    {"Добавлять описание проекта", "Add a Project Comment"},               // 101
    {"Добавлять комментарии к результатам", "Add Comments on Results"},    // 102
    {"Автоматическая ширина столбцов", "Automatic column width setting"},  // 103
    // Clock synchronisation and reading.
    {"Синхронизация времени...", "Time synchronization..."}, // 104
    {"Время синхронизировано", "Time synchronized"},         // 105
    {"Время синхронизировано с учетом часового пояса",
     "The time is synchronized based on the time zone"},                            // 106
    {"Синхронизация времени не требуется", "Time synchronization is not required"}, // 107
    {"Синхронизация времени не требуется (с учетом часового пояса)",
     "Time synchronization is not required (considering the time zone)"}, // 108
    {"Ошибка синхронизации времени", "Time synchronization error"},       // 109
    {"Синхронизация времени не поддерживается прибором",
     "Time synchronization is not supported by the device"}, // 110
    {"В приборе нет новых данных для чтения",
     "The device does not contain any new data to read"}, // 111
    // Quantities and signal origin.
    {"Напряжение, мВ", "Voltage, mV"},                                                    // 112
    {"Сейсмосигнал", "Seismic signal"},                                                   // 113
    {"Мощность", "Power"},                                                                // 114
    {"Виброускорение, м/с2", "Vibration acceleration, m/s2"},                             // 115
    {"Виброскорость, мм/с", "Vibration velocity, mm/s"},                                  // 116
    {"Виброперемещение, мкм", "Vibration displacement, um"},                              // 117
    {"Виброускорение", "Vibration acceleration"},                                         // 118
    {"Виброскорость", "Vibration velocity"},                                              // 119
    {"Виброперемещение", "Vibration displacement"},                                       // 120
    {"Напряжение", "Voltage, mV"},                                                        // 121
    {"Сейсмосигнал", "Seismic signal"},                                                   // 122
    {"Исходно оцифрован сигнал напряжения", "The voltage signal is initially digitized"}, // 123
    {"Исходно оцифрован сигнал сейсмостанции",
     "The signal from the seismic station was initially digitized"}, // 124
    {"Исходно оцифрован сигнал виброускорения",
     "The vibration acceleration signal was initially digitized"}, // 125
    {"Исходно оцифрован сигнал виброскорости",
     "The vibration velocity signal was initially digitized"}, // 126
    // Object names window.
    {"Из прибора", "From device"},                                                        // 127
    {"В прибор", "To device"},                                                            // 128
    {"Из файла", "From file"},                                                            // 129
    {"В файл", "To file"},                                                                // 130
    {"По умолчанию", "Default"},                                                          // 131
    {"Закрыть", "Close"},                                                                 // 132
    {"Открыть файл...", "Open file..."},                                                  // 133
    {"Чтение названий объектов", "Reading the names of objects"},                         // 134
    {"Не удается прочитать данные из прибора", "Can't read data into instrument"},        // 135
    {"Не удается записать данные в прибор", "Can't write data to instrument"},            // 136
    {"Названия объектов прочитаны", "The names of the objects are read"},                 // 137
    {"Запись названий объектов в прибор", "Saving the names of objects into the device"}, // 138
    {"Названия объектов записаны в прибор",
     "The names of the objects are saved in the device"}, // 139
    {"Названия объектов прочитаны из файла ",
     "The names of objects are read from the file "},                                       // 140
    {"Названия объектов сохранены в файл ", "The names of objects are saved in the file "}, // 141
    {"Таблицы заполнены названиями объектов по умолчанию",
     "The tables are filled with the names of objects by default"},              // 142
    {"Сохранить файл как...", "Save file as..."},                                // 143
    {"Названия изменены. Записать в прибор?", "Names changed. Save to device?"}, // 144
    {"Окно редактирования названий объектов открыто",
     "The window for editing the names of objects is open"}, // 145
    {"Окно редактирования названий объектов закрыто",
     "The window for editing the names of objects is closed"}, // 146
    {"При изменении названий объектов записи в архиве прибора могут стать "
     "некорректными.\nРекомендуется очистить архив в приборе!",
     "If you change the names of objects, the records in the device archive may "
     "become incorrect.\nIt is recommended to clear the archive in the device!"}, // 147
    // Charts, spectra, units.
    {"Открыто максимальное количество окон расчета спектра. Закройте "
     "неиспользуемые окна.",
     "The maximum number of spectrum calculation windows is open. Close unused "
     "windows."},                                                                    // 148
    {"График скопирован в буфер обмена", "Chart copied to clipboard"},               // 149
    {"Данные графика скопированы в буфер обмена", "Chart data copied to clipboard"}, // 150
    {"Канал ", "Channel "},                                                          // 151
    {"Недостаточно отсчетов\nдля расчета спектра",
     "There are not enough samples\nto calculate the spectrum"}, // 152
    {"Параметр", "Parameter"},                                   // 153
    {"Гц", "Hz"},                                                // 154
    {"сек", "sec"},                                              // 155
    {"дн.", "days"},                                             // 156
    {"м/с2", "m/s2"},                                            // 157
    {"мм/с", "mm/s"},                                            // 158
    {"мкм", "um"},                                               // 159
    {"мВ", "mV"},                                                // 160
    {"Копирование большого объема данных может занять много времени. Вы "
     "уверены, что хотите скопировать такой объем данных?",
     "Copying a large amount of data can take a long time. Are you sure you "
     "want to copy that much data?"}, // 161
    {"В буфер обмена копируется большой объем данных. Дождитесь окончания",
     "A large amount of data has been copied to the clipboard. Wait for the "
     "end"},                                                                // 162
    {"Расчет спектра", "Calculating the spectrum"},                         // 163
    {"Время, сек", "Time, sec"},                                            // 164
    {"Частота, Гц", "Frequency, Hz"},                                       // 165
    {"F, Гц", "F, Hz"},                                                     // 166
    {"Все", "All"},                                                         // 167
    {"Объект: ", "Object: "},                                               // 168
    {"Синтез сигнала по спектру", "Synthesis of a signal from a spectrum"}, // 169
}};

// The main window's own texts W0..W36.
constexpr std::array<TextPair, kMainWindowTextCount> kMainWindowTexts{{
    {"Файлы проекта (*.qrvl)|*.qrvl|Все файлы (*.*)|*.*",
     "Projects files (*.qrvl)|*.qrvl|All files (*.*)|*.*"},                 // W0
    {"Смена языка отменена", "The language change has been canceled"},      // W1
    {"Смена языка восстановлена", "The language change has been restored"}, // W2
    {"Отменить смену языка", "Undo the language change"},                   // W3
    {"Повторить смену языка", "Redo the language change"},                  // W4
    {"Результаты виброизмерений", "Vibration measurement results"},         // W5
    {"Результаты измерений декремента затухания",
     "The results of the attenuation decrement measurements"},                               // W6
    {"Результаты регистрации вибросигналов", "Vibration signal registration results"},       // W7
    {"Спектр виброизмерения", "Vibration measurement spectrum"},                             // W8
    {"Спектр измерения декремента затухания", "Attenuation decrement measurement spectrum"}, // W9
    {"Сортировка таблицы...", "Table sorting..."},                                           // W10
    {"Сортировка выделенного блока...", "Block sorting..."},                                 // W11
    {"Таблица отсортирована по столбцу \"", "The table is sorted by the column \""},         // W12
    {"Блок отсортирован по столбцу \"", "The block is sorted by the column \""},             // W13
    {"Блок отсортирован по столбцам \"Дата-Время-Номер\"",
     "The block is sorted by the columns \"Date-Time-Number\""}, // W14
    {"Сортировка отменена", "Sorting canceled"},                 // W15
    {"Сортировка восстановлена", "Sorting restored"},            // W16
    {"Отмена сортировки", "Cancel sorting"},                     // W17
    {"Восстановление сортировки", "Restore sorting"},            // W18
    {"Удаление строк отменено", "Delete rows canceled"},         // W19
    {"Удаление строк восстановлено", "Delete lines restored"},   // W20
    {"Отмена удаления строк", "Undo deleting rows"},             // W21
    {"Восстановление удаления строк", "Redo delete rows"},       // W22
    {"Сформировать отчет по выделенному блоку? (\"Нет\" - по всему архиву)",
     "Generate a report on the selected block? (\"No\" - for the entire "
     "archive)"},                                                                // W23
    {"отчет создан", "report created on"},                                       // W24
    {"Сформирован отчет по проекту \"", "Generated a report on the project \""}, // W25
    {"\". Вкладка \"", "\". Tab \""},                                            // W26
    {"Выбор оформления отменен", "The skin selection has been canceled"},        // W27
    {"Выбор оформления восстановлен", "The skin selection  has been restored"},  // W28
    {"Отменить выбор оформления", "Undo the skin selection"},                    // W29
    {"Повторить выбор оформления", "Redo the skin selection"},                   // W30
    {"Отменить включение рамки вокруг окна",
     "Undo the inclusion of the rim around the window"}, // W31
    {"Повторить включение рамки вокруг окна",
     "Redo the inclusion of the rim around the window"}, // W32
    {"Отменить выключение рамки вокруг окна",
     "Canceling the shutdown of the rim around the window"},                                  // W33
    {"Повторить выключение рамки вокруг окна", "Redo turning off the rim around the window"}, // W34
    {"Рамка вокруг окна включена", "The rim around the window is turned on"},                 // W35
    {"Рамка вокруг окна выключена", "The rim around the window is turned off"},               // W36
}};

// Starts as Russian until SetLanguageFlag changes it. The atomic lets the interface and worker
// threads read and switch the language without a lock.
std::atomic<Lang> g_languageFlag{Lang::Russian};

// Both columns as std::string, built once on first use so that callers in
// other static initialisers still see a filled table.
const TextColumns<kMessageCount>& MessageStrings() {
    // A function-local static is built once and safely, even when the first calls come from
    // several threads. It is destroyed only at program exit, so references returned by the lookups
    // stay valid for the rest of the run.
    static const TextColumns<kMessageCount> table(kMessages);
    return table;
}

const TextColumns<kMainWindowTextCount>& MainWindowStrings() {
    // Built lazily for the same reasons as the message table, from the W0..W36 pairs.
    static const TextColumns<kMainWindowTextCount> table(kMainWindowTexts);
    return table;
}

// One template serves both tables, since they differ only in their entry count. What an
// out-of-range index does is left to TextColumns::At.
template <std::size_t N>
const std::string& Lookup(const TextColumns<N>& table, int index, Lang lang) {
    // Any value other than Russian reads the English column.
    return table.At(index, lang == Lang::Russian);
}

} // namespace

Lang LanguageFlag() {
    // Relaxed order is enough because the flag guards no other data. A thread may still see the
    // old language briefly after another thread switches it.
    return g_languageFlag.load(std::memory_order_relaxed);
}

void SetLanguageFlag(Lang lang) {
    // Texts already looked up keep their language; only later lookups follow the new value.
    g_languageFlag.store(lang, std::memory_order_relaxed);
}

const std::string& Msg(int m) {
    // The language is read once per call, so a switch made during the call takes effect on the
    // next one.
    return MsgIn(m, LanguageFlag());
}

const std::string& MsgIn(int m, Lang lang) {
    // For example, message 11 in Lang::Russian gives the Russian pair of "Exit", and any other
    // language gives "Exit".
    return Lookup(MessageStrings(), m, lang);
}

const std::string& MainWindowText(int w) {
    // Follows the current language, like Msg.
    return MainWindowTextIn(w, LanguageFlag());
}

const std::string& MainWindowTextIn(int w, Lang lang) {
    // Indexes the main window's table, so w counts from W0, apart from the message numbers.
    return Lookup(MainWindowStrings(), w, lang);
}

} // namespace quorvel
