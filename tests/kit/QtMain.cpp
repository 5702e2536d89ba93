// The kit's tests on the Qt side run inside a QApplication, named as the program names it.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QGuiApplication::setApplicationDisplayName("Parvex");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
