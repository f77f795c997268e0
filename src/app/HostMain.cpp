// The host executable: hands its command line to the library's entry.
extern "C" int StartLib(int argc, const char* const* argv);

int main(int argc, char** argv)
{
    return StartLib(argc, argv);
}
