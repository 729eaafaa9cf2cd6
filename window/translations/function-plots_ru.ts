<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>fpchart::ChartCommands</name>
    <message>
        <source>Reset zoom</source>
        <translation>Сбросить масштаб</translation>
    </message>
    <message>
        <source>Step back</source>
        <translation>Шаг назад</translation>
    </message>
    <message>
        <source>Step forward</source>
        <translation>Шаг вперёд</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Копировать изображение</translation>
    </message>
    <message>
        <source>Save image…</source>
        <translation>Сохранить изображение…</translation>
    </message>
    <message>
        <source>Copy data</source>
        <translation>Копировать данные</translation>
    </message>
    <message>
        <source>Save data…</source>
        <translation>Сохранить данные…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Печать…</translation>
    </message>
    <message>
        <source>Saving failed</source>
        <translation>Не удалось сохранить</translation>
    </message>
    <message>
        <source>Could not save “%1”:
%2</source>
        <translation>Не удалось сохранить «%1»:
%2</translation>
    </message>
    <message>
        <source>PNG image (*.png)</source>
        <translation>Изображение PNG (*.png)</translation>
    </message>
    <message>
        <source>SVG drawing (*.svg)</source>
        <translation>Рисунок SVG (*.svg)</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Документ PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Save image</source>
        <translation>Сохранить изображение</translation>
    </message>
    <message>
        <source>Save data</source>
        <translation>Сохранить данные</translation>
    </message>
    <message>
        <source>CSV table (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>Print chart</source>
        <translation>Печать графика</translation>
    </message>
    <message>
        <source>%1× (%2 × %3 pixels)</source>
        <translation>%1× (%2 × %3 пикс.)</translation>
    </message>
    <message>
        <source>&amp;Scale:</source>
        <translation>&amp;Масштаб:</translation>
    </message>
    <message>
        <source>Copying failed</source>
        <translation>Не удалось скопировать</translation>
    </message>
    <message>
        <source>The picture is too large to copy at %1×.</source>
        <translation>Изображение слишком велико, чтобы скопировать его в масштабе %1×.</translation>
    </message>
    <message>
        <source>The picture is too large to make at %1×.</source>
        <translation>Изображение слишком велико для масштаба %1×.</translation>
    </message>
    <message>
        <source>Tab-separated text (*.tsv *.txt)</source>
        <translation>Текст с разделителями-табуляциями (*.tsv *.txt)</translation>
    </message>
    <message>
        <source>Printing failed</source>
        <translation>Не удалось напечатать</translation>
    </message>
    <message>
        <source>Could not print:
%1</source>
        <translation>Не удалось напечатать:
%1</translation>
    </message>
</context>
<context>
    <name>fpchart::ChartExport</name>
    <message>
        <source>The printer did not start.</source>
        <translation>Не удалось начать печать.</translation>
    </message>
    <message>
        <source>There is no space left on the disk.</source>
        <translation>На диске не осталось места.</translation>
    </message>
    <message>
        <source>The disk quota is used up.</source>
        <translation>Дисковая квота исчерпана.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Нет прав на запись.</translation>
    </message>
    <message>
        <source>The operation is not permitted.</source>
        <translation>Операция не разрешена.</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>Такой папки нет.</translation>
    </message>
    <message>
        <source>A part of the path is not a folder.</source>
        <translation>Часть пути не является папкой.</translation>
    </message>
    <message>
        <source>The file system is read-only.</source>
        <translation>Файловая система доступна только для чтения.</translation>
    </message>
    <message>
        <source>There is a folder of that name.</source>
        <translation>Уже есть папка с таким именем.</translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation>Слишком длинное имя файла.</translation>
    </message>
    <message>
        <source>The path has too many symbolic links.</source>
        <translation>В пути слишком много символьных ссылок.</translation>
    </message>
    <message>
        <source>The disk reported an input/output error.</source>
        <translation>Ошибка ввода-вывода на диске.</translation>
    </message>
    <message>
        <source>The file is too large for this file system.</source>
        <translation>Файл слишком велик для этой файловой системы.</translation>
    </message>
    <message>
        <source>Too many files are open.</source>
        <translation>Открыто слишком много файлов.</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>Недостаточно памяти.</translation>
    </message>
    <message>
        <source>The file is in use.</source>
        <translation>Файл занят.</translation>
    </message>
    <message>
        <source>The file name is not allowed here.</source>
        <translation>Такое имя файла здесь недопустимо.</translation>
    </message>
    <message>
        <source>System error %1.</source>
        <translation>Системная ошибка %1.</translation>
    </message>
</context>
<context>
    <name>ChartAccessible</name>
    <message>
        <source>no series</source>
        <translation>нет рядов данных</translation>
    </message>
    <message>
        <source>no points</source>
        <translation>нет точек</translation>
    </message>
    <message numerus="yes">
        <source>%n point</source>
        <translation>
            <numerusform>%n точка</numerusform>
            <numerusform>%n точки</numerusform>
            <numerusform>%n точек</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n points</source>
        <translation>
            <numerusform>%n точка</numerusform>
            <numerusform>%n точки</numerusform>
            <numerusform>%n точек</numerusform>
        </translation>
    </message>
    <message>
        <source>none in view</source>
        <translation>вне видимой области</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n point in view</source>
        <translation>
            <numerusform>в видимой области %1 из %n точки</numerusform>
            <numerusform>в видимой области %1 из %n точек</numerusform>
            <numerusform>в видимой области %1 из %n точек</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n points in view</source>
        <translation>
            <numerusform>в видимой области %1 из %n точки</numerusform>
            <numerusform>в видимой области %1 из %n точек</numerusform>
            <numerusform>в видимой области %1 из %n точек</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TFastLineSeries</name>
    <message>
        <source>Cannot open “%1”: %2</source>
        <translation>Не удаётся открыть «%1»: %2</translation>
    </message>
    <message>
        <source>“%1” is not a regular file</source>
        <translation>«%1» не является обычным файлом</translation>
    </message>
    <message>
        <source>“%1” holds no samples</source>
        <translation>В «%1» нет отсчётов</translation>
    </message>
    <message>
        <source>The size of “%1” is not a whole number of samples</source>
        <translation>Размер «%1» не кратен размеру отсчёта</translation>
    </message>
    <message>
        <source>“%1” holds more than %2 samples</source>
        <translation>В «%1» больше %2 отсчётов</translation>
    </message>
    <message>
        <source>Cannot map “%1”: %2</source>
        <translation>Не удаётся отобразить «%1» в память: %2</translation>
    </message>
    <message>
        <source>There is not enough memory to show “%1”</source>
        <translation>Недостаточно памяти, чтобы показать «%1»</translation>
    </message>
    <message>
        <source>“%1” got shorter while it was open</source>
        <translation>Файл «%1» стал короче, пока был открыт</translation>
    </message>
    <message>
        <source>“%1” was written to while it was open</source>
        <translation>Файл «%1» изменили, пока он был открыт</translation>
    </message>
    <message>
        <source>The spacing of X must be finite and above 0</source>
        <translation>Шаг по X должен быть конечным и больше 0</translation>
    </message>
</context>
<context>
    <name>ErrorReporter</name>
    <message>
        <source>There is not enough memory.</source>
        <translation>Недостаточно памяти.</translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Произошла неизвестная ошибка.</translation>
    </message>
</context>
</TS>
