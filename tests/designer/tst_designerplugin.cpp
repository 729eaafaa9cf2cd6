// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Qt Designer's side of the chart component: the plugin Designer loads, and
// Unit1.ui read at run time through it, which must give the very form the
// program compiles from the same file.
//
// The forms read are window/Unit1.ui and DesignerValues.ui unless FP_FORM_UI
// and FP_VALUES_UI name other files: the real-Designer script passes the
// copies Designer saved.

#include "ui_DesignerValues.h"
#include "window/Unit1.h"
#include <fpchart/TChart.h>

#include <QAction>
#include <QColor>
#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QtUiTools/QUiLoader>

#include <algorithm>
#include <memory>

namespace {

QString pluginFile()
{
    return QStringLiteral(FP_DESIGNER_PLUGIN);
}

QString pluginDir()
{
    return QFileInfo(pluginFile()).absolutePath();
}

QString formFile(const char *variable, const char *fallback)
{
    const QString given = qEnvironmentVariable(variable);
    return given.isEmpty() ? QString::fromUtf8(fallback) : given;
}

QString unit1File()
{
    return formFile("FP_FORM_UI", FP_UNIT1_UI);
}

QString valuesFile()
{
    return formFile("FP_VALUES_UI", FP_DESIGNER_VALUES_UI);
}

std::unique_ptr<QWidget> loadWithUiLoader(QIODevice &device, QString *error)
{
    QUiLoader loader;
    // Only our plugin: no other Designer plugin installed here may step in.
    loader.clearPluginPaths();
    loader.addPluginPath(pluginDir());
    std::unique_ptr<QWidget> form(loader.load(&device));
    *error = loader.errorString();
    return form;
}

std::unique_ptr<QWidget> loadFormFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    return loadWithUiLoader(file, error);
}

// The widgets and actions the form file declares, by name. Qt's own helpers
// (named qt_…) and the series, which are not widgets, are not in it.
QMap<QString, QObject *> declaredObjects(QObject *form)
{
    QMap<QString, QObject *> objects;
    objects.insert(form->objectName(), form);
    const auto children = form->findChildren<QObject *>();
    for (QObject *child : children) {
        const QString name = child->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))
            || name.startsWith(QLatin1String("_q_")))
            continue;
        if (child->isWidgetType() || qobject_cast<QAction *>(child))
            objects.insert(name, child);
    }
    return objects;
}

// An element as one line per element, its attributes sorted, its text after
// its tag and spacing between elements dropped, so two documents that mean the
// same compare equal and the first line that differs shows where they part.
void writeCanonical(const QDomElement &element, int depth, QStringList &lines)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << attribute.name() + QLatin1String("=\"") + attribute.value()
                + QLatin1Char('"');
    }
    attributes.sort();
    QString line = QString(depth, QLatin1Char(' ')) + QLatin1Char('<') + element.tagName();
    for (const QString &attribute : std::as_const(attributes))
        line += QLatin1Char(' ') + attribute;
    line += QLatin1Char('>');
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() && !child.nodeValue().trimmed().isEmpty())
            line += child.nodeValue();
    }
    lines << line;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        writeCanonical(child, depth + 1, lines);
}

QStringList canonicalXml(const QString &xml)
{
    QDomDocument dom;
    QString error;
    int line = 0;
    int column = 0;
    if (!dom.setContent(xml, &error, &line, &column))
        return {QStringLiteral("not XML: %1 at %2:%3").arg(error).arg(line).arg(column)};
    QStringList lines;
    writeCanonical(dom.documentElement(), 0, lines);
    return lines;
}

QString valueText(const QVariant &value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}

// Compares two property values. The charts of the two forms come from two
// copies of TChart (the program's and the plugin's), so enum values are
// compared by their keys, not by their meta-types.
bool sameValue(const QMetaProperty &property, const QVariant &a, const QVariant &b)
{
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        const auto key = [&](const QVariant &v) {
            return e.isFlag() ? e.valueToKeys(v.toInt()) : QByteArray(e.valueToKey(v.toInt()));
        };
        // No flag set has no key; an enum value always has one.
        return key(a) == key(b) && (e.isFlag() || !key(a).isEmpty());
    }
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().isEqualityComparable())
        return a == b;
    // Icons and the like have no equality: compare what they stream.
    QByteArray da, db;
    QDataStream sa(&da, QIODevice::WriteOnly);
    QDataStream sb(&db, QIODevice::WriteOnly);
    sa << a;
    sb << b;
    return da == db;
}

// What the program sets on a chart at run time rather than reads from the
// form: the accessible texts it derives from the caption and the points.
bool derivedAtRunTime(const QObject *object, const char *name)
{
    return object->inherits("TChart")
        && (qstrcmp(name, "accessibleName") == 0 || qstrcmp(name, "accessibleDescription") == 0);
}

// Every readable property of `expected`'s class (walked through its
// meta-object, so a property added later is compared too) must read the same
// on `actual`. Returns one line per difference.
QStringList propertyDifferences(const QString &path, const QObject *expected, const QObject *actual,
                                int firstProperty = 0, const QMetaObject *upTo = nullptr)
{
    QStringList differences;
    const QMetaObject *meta = upTo ? upTo : expected->metaObject();
    for (int i = firstProperty; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable() || !property.isStored()
            || derivedAtRunTime(expected, property.name()))
            continue;
        const int index = actual->metaObject()->indexOfProperty(property.name());
        if (index < 0) {
            differences << path + QLatin1Char('.') + QLatin1String(property.name())
                    + QLatin1String(": missing");
            continue;
        }
        const QVariant want = property.read(expected);
        const QVariant got = actual->metaObject()->property(index).read(actual);
        if (!sameValue(property, want, got)) {
            differences << path + QLatin1Char('.') + QLatin1String(property.name())
                    + QLatin1String(": ") + valueText(got) + QLatin1String(" instead of ")
                    + valueText(want);
        }
    }
    return differences;
}

// The top-level of a form loaded at run time is the class the file names,
// QMainWindow, not TForm1. The properties TForm1 adds are stored with
// stdset="0", so a generic loader keeps them as dynamic properties: they must
// be exactly TForm1's own properties, with the values TForm1 reads back.
QStringList formPropertyDifferences(const QObject *compiled, const QObject *loaded)
{
    QStringList differences;
    const QMetaObject *base = loaded->metaObject();
    if (!compiled->inherits(base->className()))
        return {QStringLiteral("%1 does not derive from the form's class %2")
                    .arg(QLatin1String(compiled->metaObject()->className()),
                         QLatin1String(base->className()))};
    const QString path = compiled->objectName();
    differences << propertyDifferences(path, compiled, loaded, 0, base);

    QList<QByteArray> dynamic = loaded->dynamicPropertyNames();
    const QMetaObject *own = compiled->metaObject();
    for (int i = base->propertyCount(); i < own->propertyCount(); ++i) {
        const QMetaProperty property = own->property(i);
        if (!property.isStored())
            continue;
        const QString name = path + QLatin1Char('.') + QLatin1String(property.name());
        if (!dynamic.removeOne(property.name())) {
            differences << name + QLatin1String(": not stored in the form file");
            continue;
        }
        const QVariant want = property.read(compiled);
        const QVariant got = loaded->property(property.name());
        if (!sameValue(property, want, got))
            differences << name + QLatin1String(": ") + valueText(got)
                    + QLatin1String(" instead of ") + valueText(want);
    }
    for (const QByteArray &name : std::as_const(dynamic))
        differences << path + QLatin1Char('.') + QLatin1String(name)
                + QLatin1String(": stored in the form file but no property of ")
                + QLatin1String(own->className());
    return differences;
}

// A loaded QMainWindow keeps outerGeometry and fontPixelSize as mere dynamic
// properties. Giving them the effect TForm1's setters have on a platform that
// draws no window frames (the window's edge lies on outerGeometry, its font
// has that pixel size) makes what depends on them comparable too: the
// window's position, which a form file's geometry never sets on a top-level,
// and the fonts its widgets inherit.
void applyFormProperties(QWidget &loaded)
{
    const QVariant outer = loaded.property("outerGeometry");
    if (outer.isValid())
        loaded.setGeometry(outer.toRect());
    const QVariant pixels = loaded.property("fontPixelSize");
    if (pixels.isValid()) {
        QFont font = loaded.font();
        font.setPixelSize(pixels.toInt());
        loaded.setFont(font);
    }
}

// Everything the form file declares, compared object by object: the same
// names, classes and parents, and every stored property equal.
QStringList formDifferences(QWidget &compiled, QWidget &loaded)
{
    QStringList differences;
    const auto want = declaredObjects(&compiled);
    const auto got = declaredObjects(&loaded);
    if (want.keys() != got.keys()) {
        differences << QStringLiteral("objects %1 instead of %2")
                           .arg(got.keys().join(QLatin1Char(' ')),
                                want.keys().join(QLatin1Char(' ')));
        return differences;
    }
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        const QObject *expected = it.value();
        const QObject *actual = got.value(it.key());
        if (expected == &compiled) {
            differences << formPropertyDifferences(expected, actual);
            continue;
        }
        const QString parentName
            = expected->parent() ? expected->parent()->objectName() : QString();
        const QString actualParent = actual->parent() ? actual->parent()->objectName() : QString();
        if (parentName != actualParent)
            differences << it.key() + QLatin1String(": child of ") + actualParent
                    + QLatin1String(" instead of ") + parentName;
        if (qstrcmp(expected->metaObject()->className(), actual->metaObject()->className()) != 0) {
            differences << it.key() + QLatin1String(": ")
                    + QLatin1String(actual->metaObject()->className())
                    + QLatin1String(" instead of ")
                    + QLatin1String(expected->metaObject()->className());
            continue;
        }
        differences << propertyDifferences(it.key(), expected, actual);
    }
    return differences;
}

} // namespace

class TestDesignerPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pluginDescribesChart();
    void createWidgetGivesChart();
    void chartPropertiesAreEditable();
    void formMatchesCompiled();
    void comparisonCatchesDifference();
    void designerSpellingMatchesCompiled();
    void cleanupTestCase();

private:
    QPluginLoader m_loader;
    QDesignerCustomWidgetInterface *m_plugin = nullptr;
};

void TestDesignerPlugin::initTestCase()
{
    m_loader.setFileName(pluginFile());
    QObject *instance = m_loader.instance();
    QVERIFY2(instance, qPrintable(m_loader.errorString()));
    m_plugin = qobject_cast<QDesignerCustomWidgetInterface *>(instance);
    QVERIFY2(m_plugin, "the plugin is no QDesignerCustomWidgetInterface");
}

void TestDesignerPlugin::cleanupTestCase()
{
    m_plugin = nullptr;
    m_loader.unload();
}

void TestDesignerPlugin::pluginDescribesChart()
{
    QCOMPARE(m_plugin->name(), QStringLiteral("TChart"));
    QCOMPARE(m_plugin->group(), QStringLiteral("Charts"));
    QCOMPARE(m_plugin->toolTip(),
             QStringLiteral("Chart panel with title, legend, axes and 3-D walls"));
    QCOMPARE(m_plugin->whatsThis(),
             QStringLiteral("A bevelled chart panel that draws its line series between a left "
                            "and a bottom axis, with a title, a legend and an optional 3-D view. "
                            "Captions and other widgets can be placed inside it."));
    QCOMPARE(m_plugin->includeFile(), QStringLiteral("fpchart/TChart.h"));
    QVERIFY(m_plugin->isContainer());

    const QIcon icon = m_plugin->icon();
    QVERIFY(!icon.isNull());
    // The icon shows a red curve: it is drawn, not a blank square.
    const QImage image = icon.pixmap(32, 32).toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.alpha() > 200 && c.red() > 200 && c.green() < 80 ? 1 : 0;
        }
    QVERIFY2(red >= 20, qPrintable(QStringLiteral("%1 red pixels").arg(red)));

    // What Designer drops on a form: a chart of the component's natural size,
    // declared as a container widget from the chart's header.
    const QString expectedXml = QStringLiteral(R"(
        <ui language="c++">
          <widget class="TChart" name="Chart">
            <property name="geometry">
              <rect><x>0</x><y>0</y><width>400</width><height>250</height></rect>
            </property>
          </widget>
          <customwidgets>
            <customwidget>
              <class>TChart</class>
              <extends>QWidget</extends>
              <header>fpchart/TChart.h</header>
              <container>1</container>
            </customwidget>
          </customwidgets>
        </ui>)");
    QCOMPARE(canonicalXml(m_plugin->domXml()), canonicalXml(expectedXml));
    QWidget parent;
    QCOMPARE(m_plugin->createWidget(&parent)->sizeHint(), QSize(400, 250));
}

void TestDesignerPlugin::createWidgetGivesChart()
{
    QVERIFY(!m_plugin->isInitialized());
    m_plugin->initialize(nullptr);
    QVERIFY(m_plugin->isInitialized());

    QWidget parent;
    QWidget *chart = m_plugin->createWidget(&parent);
    QVERIFY(chart);
    QCOMPARE(chart->metaObject()->className(), "TChart");
    QCOMPARE(chart->parentWidget(), &parent);

    // Children dropped into it stay its children, as the captions do.
    auto *label = new QLabel(QStringLiteral("caption"), chart);
    QCOMPARE(label->parentWidget(), chart);
}

void TestDesignerPlugin::chartPropertiesAreEditable()
{
    QWidget parent;
    QWidget *chart = m_plugin->createWidget(&parent);
    const QMetaObject *meta = chart->metaObject();
    QVERIFY(meta->propertyOffset() < meta->propertyCount());
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray name = property.name();
        QVERIFY2(property.isWritable() && property.isDesignable() && property.isStored(),
                 name.constData());
        // Enums reach the property editor as drop-down lists of their keys.
        if (property.isEnumType()) {
            QVERIFY2(property.enumerator().isValid(), name.constData());
            QVERIFY2(property.enumerator().keyCount() > 1, name.constData());
        }
    }
    const QMetaProperty bevel = meta->property(meta->indexOfProperty("bevelOuter"));
    QVERIFY(bevel.isEnumType());
    QCOMPARE(QByteArray(bevel.enumerator().name()), QByteArray("Bevel"));
    QCOMPARE(bevel.enumerator().keyCount(), 3);
}

void TestDesignerPlugin::formMatchesCompiled()
{
    // The compiled form first: it installs the substitutes of the form's
    // font, which the loaded form's text must be measured with too.
    TForm1 compiled;
    QString error;
    std::unique_ptr<QWidget> loaded = loadFormFile(unit1File(), &error);
    QVERIFY2(loaded, qPrintable(error));

    // The charts are live TCharts from the plugin, not placeholders.
    int charts = 0;
    const auto widgets = loaded->findChildren<QWidget *>();
    for (const QWidget *w : widgets)
        charts += w->inherits("TChart") ? 1 : 0;
    QCOMPARE(charts, 3);

    applyFormProperties(*loaded);
    // The main window's layout places the menu bar and the client area; the
    // geometry a form file records for them is only what the layout gave them
    // when the file was saved (Designer writes its own menu bar's height).
    compiled.layout()->activate();
    loaded->layout()->activate();
    const QStringList differences = formDifferences(compiled, *loaded);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestDesignerPlugin::comparisonCatchesDifference()
{
    TForm1 compiled;
    QString error;
    std::unique_ptr<QWidget> loaded = loadFormFile(unit1File(), &error);
    QVERIFY2(loaded, qPrintable(error));
    applyFormProperties(*loaded);

    // A setting made in code instead of the form, one of each kind.
    compiled.Chart3->setChart3DPercent(15);
    compiled.Label2->setGeometry(1, 2, 3, 4);
    compiled.setFontPixelSize(12);
    const QStringList differences = formDifferences(compiled, *loaded);
    const auto mentions = [&](const QString &what) {
        return std::any_of(differences.cbegin(), differences.cend(),
                           [&](const QString &d) { return d.startsWith(what); });
    };
    QVERIFY2(mentions(QStringLiteral("Chart3.chart3DPercent")),
             qPrintable(differences.join(QLatin1Char('\n'))));
    QVERIFY2(mentions(QStringLiteral("Label2.geometry")),
             qPrintable(differences.join(QLatin1Char('\n'))));
    QVERIFY2(mentions(QStringLiteral("Form1.fontPixelSize")),
             qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestDesignerPlugin::designerSpellingMatchesCompiled()
{
    QWidget compiled;
    Ui::DesignerValues ui;
    ui.setupUi(&compiled);

    // The fixture changes every setting of the chart's own, so a setting
    // added later must be added to it.
    TChart defaults;
    const QMetaObject &meta = TChart::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        QVERIFY2(!sameValue(property, property.read(ui.Chart), property.read(&defaults)),
                 qPrintable(QStringLiteral("DesignerValues.ui leaves %1 at its default")
                                .arg(QLatin1String(property.name()))));
    }

    QString error;
    std::unique_ptr<QWidget> loaded = loadFormFile(valuesFile(), &error);
    QVERIFY2(loaded, qPrintable(error));
    const QStringList differences = formDifferences(compiled, *loaded);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestDesignerPlugin)
#include "tst_designerplugin.moc"
