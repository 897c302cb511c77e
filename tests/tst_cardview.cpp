// SPDX-License-Identifier: MIT
// The card's filtering follows the renderer: anisotropy where a hardware renderer offers it,
// none on a software renderer, where it would stall nearly edge-on frames.
#include "support/testmain.h"

#include "platform/cardrenderer.h"

// Runs CardRenderer::anisotropyFor() over a table of renderer names, each with a flag for whether
// anisotropic filtering is offered, and compares the value it returns; the test itself creates no
// renderer.
class CardViewTest : public QObject
{
    Q_OBJECT

private slots:
    void anisotropyFollowsTheRenderer_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<float>("anisotropy");
        // The software rows all offer the filtering, so the 0 expected there comes from the name
        // and not from the flag.
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true << 0.0f;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true << 0.0f;
        QTest::newRow("swrast") << QByteArray("Gallium 0.4 on swrast") << true << 0.0f;
        QTest::newRow("classic swrast") << QByteArray("Software Rasterizer") << true << 0.0f;
        // The name contains LLVM, as the llvmpipe one does, yet this is hardware and must get 2: a
        // search for LLVM alone would take it for a software renderer.
        QTest::newRow("hardware built with LLVM")
            << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << true << 2.0f;
        QTest::newRow("hardware") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << true
                                  << 2.0f;
        QTest::newRow("hardware without the extension")
            << QByteArray("Mesa Intel(R) HD Graphics") << false << 0.0f;
    }

    void anisotropyFollowsTheRenderer()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, offered);
        QFETCH(float, anisotropy);
        QCOMPARE(CardRenderer::anisotropyFor(renderer, offered), anisotropy);
    }
};

TORNIVO_TEST_MAIN(CardViewTest)
#include "tst_cardview.moc"
