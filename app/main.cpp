/*
 * Entry point: builds the application and hands it the command-line arguments.
 */
#include "app/CVelmoraApp.h"

int main(int argc, char** argv) {
    CVelmoraApp app;
    return app.Run(argc, argv);
}
