/*
 * Loads the built-in Estonian catalogue and hands it to the application, which then owns the
 * translator.
 */
#include "ui/qttexts.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString kCatalogue = QStringLiteral(":/qttexts/qttexts_et.qm");

} // namespace

std::unique_ptr<QTranslator> qtTextsTranslator()
{
    auto translator = std::make_unique<QTranslator>();
    // A catalogue that loads but holds no translation counts as unreadable too.
    if (!translator->load(kCatalogue) || translator->isEmpty())
        return nullptr;
    return translator;
}

bool installQtTexts()
{
    // Becomes null when the application deletes its translator, so a later application gets its
    // own.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto *app = QCoreApplication::instance();
    std::unique_ptr<QTranslator> translator = app ? qtTextsTranslator() : nullptr;
    if (!translator) {
        qWarning("Qt's texts in Estonian could not be loaded from %s", qPrintable(kCatalogue));
        return false;
    }
    translator->setParent(app);
    QCoreApplication::installTranslator(translator.get());
    installed = translator.release();
    return true;
}
