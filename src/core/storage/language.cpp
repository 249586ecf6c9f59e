// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/language.h"

#include <array>

#include "core/storage/codepage.h"

namespace mevro {
namespace {

// Positions 38, 43, 86, 87, 91, 100 and 121 are reserved: no window uses them, but every
// language file keeps a line for each so that the later positions keep their numbers.
// clang-format off
constexpr std::array<std::string_view, kLanguageTextCount> kEnglish = {
    "File",  // 0
    "New section",  // 1
    "Edit section",  // 2
    "Remove section",  // 3
    "Hide",  // 4
    "Exit",  // 5
    "Exchange",  // 6
    "Section...",  // 7
    "Subsection...",  // 8
    "Export section",  // 9
    "Find Url in file",  // 10
    "Load from Favorites...",  // 11
    "Configuration",  // 12
    "Options...",  // 13
    "Default size",  // 14
    "Secret section",  // 15
    "New subsection",  // 16
    "Edit subsection",  // 17
    "Delete subsection",  // 18
    "Open URL",  // 19
    "Open URL new window",  // 20
    "Execute command",  // 21
    "Add URL",  // 22
    "Auto add URL",  // 23
    "Cut URL",  // 24
    "Copy URL",  // 25
    "Edit URL",  // 26
    "Delete URL",  // 27
    "Show",  // 28
    "Url",  // 29
    "Decription",  // 30
    "Date",  // 31
    "Picture",  // 32
    "Subsections",  // 33
    "Default command",  // 34
    "Secret",  // 35
    "Non secret",  // 36
    "Enter new name",  // 37
    "Rename",  // 38
    "Edit",  // 39
    "Add new subsection",  // 40
    "No unique name!",  // 41
    "Non remove first section!",  // 42
    "Error",  // 43
    "Are you sure you want to Delete?",  // 44
    "Section removed!",  // 45
    "Data will be load in:",  // 46
    "Operation",  // 47
    "Actions",  // 48
    "Button Close click",  // 49
    "Hide programm",  // 50
    "Exit programm",  // 51
    "Double click on the Url",  // 52
    "Double click on the icon in tray",  // 53
    "Create picture",  // 54
    "Frame",  // 55
    "Window",  // 56
    "Full screen",  // 57
    "Auto description Url",  // 58
    "Language",  // 59
    "Menu commands",  // 60
    "Apply",  // 61
    "Cancel",  // 62
    "Add command",  // 63
    "Edit command",  // 64
    "Delete command",  // 65
    "Chose programm",  // 66
    "Programm",  // 67
    "Parameter 1",  // 68
    "Parameter 2",  // 69
    "Full address",  // 70
    "Only server name",  // 71
    "Edit",  // 72
    "Close window",  // 73
    "Refresh",  // 74
    "Save",  // 75
    "Here possible keep name and passwords, this table is encoded",  // 76
    "Change Password",  // 77
    "Load from .txt...",  // 78
    "Name",  // 79
    "Password",  // 80
    "New",  // 81
    "Delete",  // 82
    "In access refused !",  // 83
    "Delete Password",  // 84
    "All secret Data be Destroy! Continue ?",  // 85
    "Find",  // 86
    "Clear",  // 87
    "Save",  // 88
    "Load",  // 89
    "Enter name",  // 90
    "Open",  // 91
    "Delete picture?",  // 92
    "No delete single subsection!",  // 93
    "Read files:",  // 94
    "Section",  // 95
    "Subsection",  // 96
    "Enter address Url, or mail",  // 97
    "Enter description",  // 98
    "File of picture",  // 99
    "No picture",  // 100
    "Rescan",  // 101
    "Enter password:",  // 102
    "Contents",  // 103
    "Chose picture",  // 104
    "Enter new password",  // 105
    "No empty password !",  // 106
    "It Is Found Url:",  // 107
    "Delete duplicate",  // 108
    "Check is finished",  // 109
    "Save subsection...",  // 110
    "Load subsection...",  // 111
    "Color",  // 112
    "Font",  // 113
    "Example",  // 114
    "Service",  // 115
    "IE Manager",  // 116
    "About",  // 117
    "Help",  // 118
    "Browser",  // 119
    "Change the Browser",  // 120
    "Path",  // 121
    "Format of picture",  // 122
    "Load from Mevro...",  // 123
    "Move Section",  // 124
    "Merger of Sections",  // 125
    "View",  // 126
    "Buttons of sections",  // 127
    "Tab Buttons",  // 128
    "Max Buttons",  // 129
    "Flat Buttons",  // 130
    "Panel of searching",  // 131
    "In all",  // 132
    "In sector",  // 133
    "In subsector",  // 134
    "Copy Subsection",  // 135
    "Choose section",  // 136
    "Cut Subsection",  // 137
    "Choose to separators:",  // 138
    "Separator",  // 139
    "To Comprise Of Url last separator",  // 140
    "Create Links on Files",  // 141
    "Other...",  // 142
    "Save Position",  // 143
    "Copy Url in Clipboard",  // 144
    "Enter extension",  // 145
    "New extension",  // 146
    "URL",  // 147
    "Previous section",  // 148
    "Next section",  // 149
    "Paste URL",  // 150
    "No program on this desktop opens the help:",  // 151
    "Show passwords",  // 152
    "An address cannot contain \"*\": it separates the fields of a record. Please remove it.",  // 153
    kUnrepresentableLead,  // 154
    "Cannot open",  // 155
    "Cannot start",  // 156
    "Web browser",  // 157
    "This section is locked: unlock it before changing it.",  // 158
    "The Section is secret: give the password first.",  // 159
    "Another section was opened while this dialog was open; nothing was changed.",  // 160
    "The subsection has changed since it was chosen; choose it again.",  // 161
    "Subsection \"%1\" was not found in %2. Nothing was moved.",  // 162
    "A secret Section can only be merged into another secret Section.",  // 163
    "No bookmarks found.",  // 164
    "Bookmarks read:",  // 165
    "Names with characters the catalogue cannot hold (shown as '?'):",  // 166
    "No links in",  // 167
    "Search stopped in Section",  // 168
    "Locked Sections not searched:",  // 169
    "The address begins with \"-\" and is not handed to a program:",  // 170
    "Read only:",  // 171
    "There are no links to check here.",  // 172
    "Reading the Sections...",  // 173
    "No browser is chosen whose windows could be found: choose your browser in Configuration (the Browser page) and press Rescan.",  // 174
    "No browser window was found: no window title contains \"%1\". Open the page in the browser (or choose your browser in Configuration) and press Rescan.",  // 175
    "The address cannot be read: the desktop's accessibility bus does not answer (package at-spi2-core). Type the address, or press Rescan once the bus runs.",  // 176
    "The browser window does not show its page to the accessibility bus. Chromium does so when started with --force-renderer-accessibility (as the shipped Chromium definition starts it); Firefox a moment after the first scan switched accessibility on, or once it is started again. Press Rescan then, or type the address.",  // 177
    "The browser window was found, but no page address could be read from it: open a page in the window and press Rescan, or type the address.",  // 178
    "Mevro is open on this folder (%1); close it and try again",  // 179
    "Another mevro-cli command is changing this folder (%1); try again",  // 180
    "Another program is working on this folder (%1); try again",  // 181
    "The data folder holds an unfinished change that cannot be read:",  // 182
    "An interrupted change of the data folder (%1) could not be finished: %2",  // 183
    "Only links not OK",  // 184
    "Check links of the Subsection",  // 185
    "Check links of the Section",  // 186
    "Check links of all Sections",  // 187
    "Check links",  // 188
    "Open archived copy",  // 189
    "Replace with final address",  // 190
    "Replace with archived address",  // 191
    "Link",  // 192
    "OK",  // 193
    "Moved",  // 194
    "Dead",  // 195
    "Error",  // 196
    "Timeout",  // 197
    "TLS error",  // 198
    "Not checked",  // 199
    "Final address:",  // 200
    "Checked:",  // 201
    "Checked %1 of %2 addresses",  // 202
    "Links checked: %1 of %2.",  // 203
    "Stopped.",  // 204
    "The Sections changed during the check: its results are shown but not kept.",  // 205
    "An organiser of web and mail addresses.",  // 206
    "Data folder:",  // 207
    "Contact: the Mevro developers, through the project's issue tracker.",  // 208
    "An address cannot begin with \"#\": the record would be read as a Subsection header. Please change it.",  // 209
    "Addresses beginning with \"#\" skipped (they would be read as Subsection headers):",  // 210
    "Choose the Subsection the addresses go into first.",  // 211
    "Unreachable",  // 212
    "No address could be reached: the network seems to be down. The check stopped; the results of earlier checks are kept.",  // 213
    "Load from browser...",  // 214
    "Bookmark file...",  // 215
    "IE Windows Manager",  // 216
    "Handle",  // 217
    "Title",  // 218
    "Pictures are not offered on this desktop (%1): it lets no program read the screen.",  // 219
    "Pictures of the page or of the browser window alone are not offered on this desktop (%1): the picture shows the whole screen.",  // 220
    "This desktop (%1) does not let programs list the windows of others: shown are the browser windows that report themselves on the accessibility bus.",  // 221
    "Closing browser windows is not offered on this desktop (%1).",  // 222
    "No browser window was found: this desktop (%1) does not let programs list the windows of others, and no window whose title contains \"%2\" reports itself on the accessibility bus. Open the page in the browser and press Rescan, or type the address.",  // 223
};

// Russian counterpart of kEnglish. Position n of both arrays must hold the same text, because
// builtinText and russianText index them by the same position(). Positions 195 and 212 both hold
// "Недоступна"; that is harmless, since lookups go by position and never by text. Position 154 is
// written out here, while the English table takes its lead from kUnrepresentableLead.
constexpr std::array<std::string_view, kLanguageTextCount> kRussian = {
    "Файл",  // 0
    "Новый раздел",  // 1
    "Изменить раздел",  // 2
    "Удалить раздел",  // 3
    "Скрыть",  // 4
    "Выход",  // 5
    "Обмен",  // 6
    "Раздел...",  // 7
    "Подраздел...",  // 8
    "Экспорт раздела",  // 9
    "Найти Url в файле",  // 10
    "Загрузить из Избранного...",  // 11
    "Настройка",  // 12
    "Параметры...",  // 13
    "Размер по умолчанию",  // 14
    "Секретный раздел",  // 15
    "Новый подраздел",  // 16
    "Изменить подраздел",  // 17
    "Удалить подраздел",  // 18
    "Открыть URL",  // 19
    "Открыть URL в новом окне",  // 20
    "Выполнить команду",  // 21
    "Добавить URL",  // 22
    "Автодобавление URL",  // 23
    "Вырезать URL",  // 24
    "Копировать URL",  // 25
    "Изменить URL",  // 26
    "Удалить URL",  // 27
    "Показать",  // 28
    "Адрес",  // 29
    "Описание",  // 30
    "Дата",  // 31
    "Картинка",  // 32
    "Подразделы",  // 33
    "Команда по умолчанию",  // 34
    "Секретный",  // 35
    "Не секретный",  // 36
    "Введите новое имя",  // 37
    "Переименовать",  // 38
    "Правка",  // 39
    "Добавить новый подраздел",  // 40
    "Имя не уникально!",  // 41
    "Нельзя удалить единственный раздел!",  // 42
    "Ошибка",  // 43
    "Вы уверены, что хотите удалить?",  // 44
    "Раздел удалён!",  // 45
    "Данные будут загружены в:",  // 46
    "Операция",  // 47
    "Действия",  // 48
    "Нажатие кнопки Закрыть",  // 49
    "Скрыть программу",  // 50
    "Выйти из программы",  // 51
    "Двойной щелчок по Url",  // 52
    "Двойной щелчок по значку в трее",  // 53
    "Создавать картинку",  // 54
    "Рамка",  // 55
    "Окно",  // 56
    "Весь экран",  // 57
    "Автоописание Url",  // 58
    "Язык",  // 59
    "Команды меню",  // 60
    "Применить",  // 61
    "Отмена",  // 62
    "Добавить команду",  // 63
    "Изменить команду",  // 64
    "Удалить команду",  // 65
    "Выбрать программу",  // 66
    "Программа",  // 67
    "Параметр 1",  // 68
    "Параметр 2",  // 69
    "Полный адрес",  // 70
    "Только имя сервера",  // 71
    "Изменить",  // 72
    "Закрыть окно",  // 73
    "Обновить",  // 74
    "Сохранить",  // 75
    "Здесь можно хранить имена и пароли, эта таблица зашифрована",  // 76
    "Сменить пароль",  // 77
    "Загрузить из .txt...",  // 78
    "Имя",  // 79
    "Пароль",  // 80
    "Новый",  // 81
    "Удалить",  // 82
    "В доступе отказано !",  // 83
    "Удалить пароль",  // 84
    "Все секретные данные будут уничтожены! Продолжить ?",  // 85
    "Найти",  // 86
    "Очистить",  // 87
    "Сохранить",  // 88
    "Загрузить",  // 89
    "Введите имя",  // 90
    "Открыть",  // 91
    "Удалить картинку?",  // 92
    "Нельзя удалить единственный подраздел!",  // 93
    "Прочитано файлов:",  // 94
    "Раздел",  // 95
    "Подраздел",  // 96
    "Введите адрес Url или почты",  // 97
    "Введите описание",  // 98
    "Файл картинки",  // 99
    "Нет картинки",  // 100
    "Пересканировать",  // 101
    "Введите пароль:",  // 102
    "Содержание",  // 103
    "Выбрать картинку",  // 104
    "Введите новый пароль",  // 105
    "Пароль не может быть пустым !",  // 106
    "Найдено Url:",  // 107
    "Удалить дубликаты",  // 108
    "Проверка закончена",  // 109
    "Сохранить подраздел...",  // 110
    "Загрузить подраздел...",  // 111
    "Цвет",  // 112
    "Шрифт",  // 113
    "Пример",  // 114
    "Сервис",  // 115
    "Менеджер браузера",  // 116
    "О программе",  // 117
    "Справка",  // 118
    "Браузер",  // 119
    "Сменить браузер",  // 120
    "Путь",  // 121
    "Формат картинки",  // 122
    "Загрузить из Mevro...",  // 123
    "Переместить раздел",  // 124
    "Слияние разделов",  // 125
    "Вид",  // 126
    "Кнопки разделов",  // 127
    "Вкладки",  // 128
    "Большие кнопки",  // 129
    "Плоские кнопки",  // 130
    "Панель поиска",  // 131
    "Везде",  // 132
    "В разделе",  // 133
    "В подразделе",  // 134
    "Копировать подраздел",  // 135
    "Выберите раздел",  // 136
    "Вырезать подраздел",  // 137
    "Выберите разделители:",  // 138
    "Разделитель",  // 139
    "Включать в Url последний разделитель",  // 140
    "Создать ссылки на файлы",  // 141
    "Другое...",  // 142
    "Сохранить положение",  // 143
    "Копировать Url в буфер обмена",  // 144
    "Введите расширение",  // 145
    "Новое расширение",  // 146
    "URL",  // 147
    "Предыдущий раздел",  // 148
    "Следующий раздел",  // 149
    "Вставить URL",  // 150
    "Ни одна программа не открывает справку:",  // 151
    "Показать пароли",  // 152
    "Адрес не может содержать \"*\": этот знак разделяет поля записи. Уберите его.",  // 153
    "Эти знаки нельзя сохранить в кодировке каталога (Windows-1251):",  // 154
    "Не удаётся открыть",  // 155
    "Не удаётся запустить",  // 156
    "Веб-браузер",  // 157
    "Раздел заблокирован: откройте его, прежде чем изменять.",  // 158
    "Раздел секретный: сначала введите пароль.",  // 159
    "Пока был открыт этот диалог, был открыт другой раздел; ничего не изменено.",  // 160
    "Подраздел изменился после того, как был выбран; выберите его снова.",  // 161
    "Подраздел \"%1\" не найден в %2. Ничего не перенесено.",  // 162
    "Секретный раздел можно объединить только с другим секретным разделом.",  // 163
    "Закладки не найдены.",  // 164
    "Прочитано закладок:",  // 165
    "Имена со знаками, которые каталог не может сохранить (показаны как '?'):",  // 166
    "Нет ссылок в",  // 167
    "Поиск остановлен в разделе",  // 168
    "Заблокированные разделы не просмотрены:",  // 169
    "Адрес начинается с \"-\" и не передаётся программе:",  // 170
    "Только чтение:",  // 171
    "Здесь нет ссылок для проверки.",  // 172
    "Чтение разделов...",  // 173
    "Не выбран браузер, окна которого можно найти: выберите браузер в меню \"Настройка\" (страница \"Браузер\") и нажмите \"Пересканировать\".",  // 174
    "Окно браузера не найдено: ни один заголовок окна не содержит \"%1\". Откройте страницу в браузере (или выберите браузер в меню \"Настройка\") и нажмите \"Пересканировать\".",  // 175
    "Адрес не удаётся прочитать: шина специальных возможностей рабочего стола не отвечает (пакет at-spi2-core). Введите адрес или нажмите \"Пересканировать\", когда шина заработает.",  // 176
    "Окно браузера не показывает свою страницу шине специальных возможностей. Chromium делает это, если запущен с --force-renderer-accessibility (так его запускает поставляемое определение Chromium); Firefox — вскоре после того, как первое сканирование включило специальные возможности, или после нового запуска. Тогда нажмите \"Пересканировать\" или введите адрес.",  // 177
    "Окно браузера найдено, но адрес страницы прочитать не удалось: откройте страницу в этом окне и нажмите \"Пересканировать\" или введите адрес.",  // 178
    "Mevro уже открыт на этой папке (%1); закройте его и попробуйте снова",  // 179
    "Другая команда mevro-cli изменяет эту папку (%1); попробуйте снова",  // 180
    "Другая программа работает с этой папкой (%1); попробуйте снова",  // 181
    "В папке данных есть незавершённое изменение, которое не удаётся прочитать:",  // 182
    "Прерванное изменение папки данных (%1) не удалось завершить: %2",  // 183
    "Только ссылки не в порядке",  // 184
    "Проверить ссылки подраздела",  // 185
    "Проверить ссылки раздела",  // 186
    "Проверить ссылки всех разделов",  // 187
    "Проверить ссылки",  // 188
    "Открыть архивную копию",  // 189
    "Заменить конечным адресом",  // 190
    "Заменить адресом архивной копии",  // 191
    "Ссылка",  // 192
    "В порядке",  // 193
    "Перемещена",  // 194
    "Недоступна",  // 195
    "Ошибка",  // 196
    "Нет ответа",  // 197
    "Ошибка TLS",  // 198
    "Не проверена",  // 199
    "Конечный адрес:",  // 200
    "Проверена:",  // 201
    "Проверено адресов: %1 из %2",  // 202
    "Проверено ссылок: %1 из %2.",  // 203
    "Остановлено.",  // 204
    "Разделы изменились во время проверки: результаты показаны, но не сохранены.",  // 205
    "Органайзер веб-адресов и адресов электронной почты.",  // 206
    "Папка данных:",  // 207
    "Связь: разработчики Mevro, через систему учёта ошибок проекта.",  // 208
    "Адрес не может начинаться с \"#\": запись была бы прочитана как заголовок подраздела. Измените его.",  // 209
    "Пропущены адреса, начинающиеся с \"#\" (они были бы прочитаны как заголовки подразделов):",  // 210
    "Сначала выберите подраздел, в который добавить адреса.",  // 211
    "Недоступна",  // 212
    "Ни один адрес не доступен: похоже, нет сети. Проверка остановлена; результаты прежних проверок сохранены.",  // 213
    "Загрузить из браузера...",  // 214
    "Файл закладок...",  // 215
    "Окна браузера",  // 216
    "Номер окна",  // 217
    "Заголовок",  // 218
    "Снимки не поддерживаются на этом рабочем столе (%1): он не даёт программам читать экран.",  // 219
    "Снимки только страницы или только окна браузера не поддерживаются на этом рабочем столе (%1): снимок показывает весь экран.",  // 220
    "Этот рабочий стол (%1) не даёт программам получить список чужих окон: показаны окна браузера, которые сообщают о себе шине специальных возможностей.",  // 221
    "Закрытие окон браузера не поддерживается на этом рабочем столе (%1).",  // 222
    "Окно браузера не найдено: этот рабочий стол (%1) не даёт программам получить список чужих окон, и ни одно окно с \"%2\" в заголовке не сообщает о себе шине специальных возможностей. Откройте страницу в браузере и нажмите \"Пересканировать\" или введите адрес.",  // 223
};
// clang-format on

Lines toFile(const std::array<std::string_view, kLanguageTextCount>& texts) {
  // Turns a built-in table into the lines of a language file, one line per position and in
  // position order. Line n of the result is therefore the text at position n, which is how
  // LanguageTable::load later reads such a file back.
  Lines lines;
  // The result always has exactly kLanguageTextCount lines, one per array entry, so reserving that
  // count avoids any reallocation.
  lines.reserve(texts.size());
  // Each source text passes through encodeOrDie from codepage.h before it is stored. The file
  // therefore holds the encoded form, and LanguageTable::text turns that back with decode() when
  // it reads an entry.
  for (auto t : texts) lines.push_back(encodeOrDie(t));
  return lines;
}

}  // namespace

// Gives the English built-in text for an id. An id whose position() falls outside
// 0..kLanguageTextCount-1 yields an empty view rather than an index past the array. For example,
// an id at position 5 gives "Exit" and one at position 62 gives "Cancel".
std::string_view builtinText(Text text) {
  const int at = position(text);
  // The `at < 0` test must come before the cast to std::size_t below. Otherwise a negative
  // position would become a huge index.
  if (at < 0 || at >= kLanguageTextCount) return {};
  return kEnglish[static_cast<std::size_t>(at)];
}

// Same lookup as builtinText, but in the Russian table. An id at position 5 gives "Выход"; an
// out-of-range position gives an empty view.
std::string_view russianText(Text text) {
  const int at = position(text);
  if (at < 0 || at >= kLanguageTextCount) return {};
  return kRussian[static_cast<std::size_t>(at)];
}

// Fills the placeholders %1 to %9 of a text with `arguments`, where %1 is the first argument. For
// example, "Checked %1 of %2 addresses" with {"3", "10"} becomes "Checked 3 of 10 addresses". An
// argument the text never names is appended after a space, so "Cannot open" with {"x.txt"} becomes
// "Cannot open x.txt".
std::string fillIn(std::string_view text, std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(text.size());
  // Records which arguments found a placeholder. Only those never placed are appended at the end.
  // An argument named twice, as in "%1 and %1", is inserted at both places and not appended.
  std::vector<bool> used(arguments.size(), false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // When the next character is a digit from 1 up to the argument count, k becomes that
    // argument's index. Any other case makes k at least arguments.size() and keeps the '%'
    // literal. That covers a '%' as the last character, a character below '1' (whose negative
    // difference turns huge as std::size_t) and a digit above the count: "%3" with two arguments
    // stays "%3".
    const std::size_t k =
        i + 1 < text.size() && text[i] == '%' ? static_cast<std::size_t>(text[i + 1] - '1') : arguments.size();
    if (k < arguments.size()) {
      out += arguments.begin()[k];
      used[k] = true;
      // Skips the digit of the placeholder so that it is not copied into the output after the
      // argument.
      ++i;
    } else {
      out += text[i];
    }
  }
  // Unused arguments are appended in their own order, each after one space. With {"a", "b"} and a
  // text that names only %2, the output ends in " a".
  for (std::size_t k = 0; k < arguments.size(); ++k)
    if (!used[k]) (out += ' ') += arguments.begin()[k];
  return out;
}

// Looks up the language's text for Text::CharactersNotInCodePage and hands it, with the list of
// characters, to the other unrepresentableMessage overload. That overload builds the message, so
// its wording follows the chosen language.
std::string unrepresentableMessage(const LanguageTable& language, const std::vector<std::string>& characters) {
  return unrepresentableMessage(characters, language.text(Text::CharactersNotInCodePage));
}

// The whole built-in English and Russian tables in the line form that LanguageTable::load reads.
// Each has kLanguageTextCount lines, reserved positions included.
Lines englishLanguageFile() { return toFile(kEnglish); }
Lines russianLanguageFile() { return toFile(kRussian); }

// Reads a language file whose nth non-blank line is the text at position n. Blank lines are
// skipped by readNonBlankLines, so every position, reserved ones included, must keep a non-blank
// line. A missing line would move all later texts one position up.
void LanguageTable::load(const std::filesystem::path& file) {
  // Clears the entries first, so that the texts of a previously loaded language never stay in use
  // after this call, whether the read succeeds or fails.
  entries_.clear();
  auto lines = readNonBlankLines(file);
  // When readNonBlankLines gives no lines (the file could not be read), the table falls back to
  // the built-in texts instead of staying half loaded.
  if (!lines) {
    useBuiltin();
    return;
  }
  entries_ = std::move(*lines);
  // builtin_ turns false only after a successful read. From then on text() answers from the file's
  // entries, for every position the file covers.
  builtin_ = false;
}

// Makes text() return the English text its caller passes in for every id. The cleared entries_
// guarantees that no earlier file's lines are used even if builtin_ is later reset by load().
void LanguageTable::useBuiltin() {
  entries_.clear();
  builtin_ = true;
}

// Answers from the loaded file when it can, and otherwise with `builtinEnglish` as given by the
// caller. That fallback is chosen when the built-in table is in use, when position() is negative,
// or when the file is shorter than the position. For example, a file of 150 lines asked for
// position 200 gives builtinEnglish.
std::string LanguageTable::text(Text id, std::string_view builtinEnglish) const {
  const int at = position(id);
  // The `at < 0` test precedes the cast, so a negative position cannot wrap to a large index that
  // passes the size comparison.
  if (builtin_ || at < 0 || static_cast<std::size_t>(at) >= entries_.size()) return std::string(builtinEnglish);
  // File entries are stored as read and decoded on each call, so the returned std::string is the
  // decoded text, not the stored bytes.
  return decode(entries_[static_cast<std::size_t>(at)]);
}

}  // namespace mevro
