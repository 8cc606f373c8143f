#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support
{
    // A small HTTP server on 127.0.0.1 for tests, started by the constructor on
    // a free port and stopped by the destructor. Each connection carries one
    // request, answered with the response set for its path (404 for any other
    // path) and closed.
    class LocalHttpServer
    {
    public:
        struct Response
        {
            int status = 200;
            std::string body;
            juce::String location;  // sent as a Location header when set
            bool sendLength = true; // without Content-Length the body ends with the connection
            int delayMs = 0;        // waits this long, or until the server stops, before answering
        };

        // A 200 response with this body, sent after delayMs.
        static Response json (const std::string& body, int delayMs = 0);

        LocalHttpServer();
        ~LocalHttpServer();

        // "http://127.0.0.1:<port>"
        juce::String origin() const;
        // "https://127.0.0.1:<port>": the server speaks no TLS, so a client's
        // handshake there is accepted and never answered.
        juce::String httpsOrigin() const;

        void respond (const juce::String& path, Response response);
        int requestCount() const noexcept { return requests.load(); }
        int connectionCount() const noexcept { return connections.load(); }

    private:
        void run();
        void serve (juce::StreamingSocket& connection);
        juce::String readRequestPath (juce::StreamingSocket& connection);
        Response responseFor (const juce::String& path) const;
        void send (juce::StreamingSocket& connection, const Response& response);

        juce::StreamingSocket listener;
        int port = 0;
        mutable std::mutex routeLock;
        std::map<juce::String, Response> routes;
        std::atomic<int> requests { 0 };
        std::atomic<int> connections { 0 };
        std::atomic<bool> stopping { false };
        juce::WaitableEvent stopped { true };
        std::thread thread;
    };
}
