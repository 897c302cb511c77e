// SPDX-License-Identifier: MIT
// Prints the program's figures as one table: figure | value | reference | ratio or target |
// meets?. Each row is one measurement of its own, in a file for each subject; main() lists them.
#include "app/startup.h"
#include "bench/card.h"
#include "bench/pagework.h"
#include "bench/programruns.h"
#include "bench/promote.h"
#include "bench/recovery.h"
#include "bench/table.h"
#include "bench/testpicture.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "platform/card/cardview.h"
#include "shell/handoff.h"
#include "tools/driver/components.h"
#include "tools/driver/wait.h"

#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    Program tornivo(argc, argv);
    createForms();
    ui::Image1(frmPreview)->picture() = testPicture(Qt::red);
    pageHandOff(frmMain, frmPreview);

    // Names given on the command line choose groups of rows: card, hidden, program, promote,
    // capture, draw, address, recovery; none runs them all. "memory" runs the memory table alone.
    QStringList chosen = tornivo.application().arguments().mid(1);
    const auto wanted = [&chosen](const char *group) {
        return chosen.isEmpty() || chosen.contains(QLatin1String(group));
    };
    // The card's view builds its renderer a second after start-up, as it would long before
    // a user reaches Promote.
    runEventLoop(2000);
    const QString loadBefore = loadAverage();
    std::vector<Row> rows;
    // The whole program's rows first, while this process only idles.
    if (wanted("program"))
        for (const Row &row : programRows())
            rows.push_back(row);
    if (chosen.contains(QLatin1String("memory"))) // part of "program" otherwise
        for (const Row &row : memoryRows())
            rows.push_back(row);
    if (wanted("card"))
        for (const Row &row : cardRows())
            rows.push_back(row);
    if (wanted("hidden"))
        rows.push_back(hiddenProcessorTime());
    if (wanted("promote"))
        for (const Row &row : promoteRows())
            rows.push_back(row);
    if (wanted("capture"))
        rows.push_back(captureTime());
    if (wanted("draw"))
        rows.push_back(edgeOnDrawTime());
    if (wanted("address"))
        rows.push_back(addressRuleTime());
    if (wanted("recovery"))
        for (const Row &row : recoveryRows())
            rows.push_back(row);

    std::printf("renderer: %s (the reference's: %s), anisotropy %s; %d cores; load average "
                "%s before, %s after\n",
                cardView()->rendererName().constData(),
                referenceRenderer().isEmpty() ? "not run" : qPrintable(referenceRenderer()),
                cardView()->maximumAnisotropy() > 0 ? "2" : "off", QThread::idealThreadCount(),
                qPrintable(loadBefore), qPrintable(loadAverage()));
    printTable(rows);
    if (!startupPhases().isEmpty())
        std::printf("start-up phases, median ms: %s\n", qPrintable(startupPhases()));
    destroyForms();
    return 0;
}
