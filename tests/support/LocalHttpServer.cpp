/*
 * Accepts loopback connections on one background thread and serves them strictly one after
 * another: read the request head, look the path up in the route map, wait out any delay, write the
 * reply. A slow response therefore holds up the connections behind it. Tests fill the map from
 * their own threads while the server runs, so a mutex guards it; the counters and the stop flag
 * are atomics. Waits and loops watch that flag or the stop event, which lets the destructor join
 * the thread soon after it asks for the end.
 */
#include "tests/support/LocalHttpServer.h"

#include "tests/support/TemporaryAppData.h"

#include <algorithm>
#include <csignal>

namespace testing_support
{
    namespace
    {
        // The longest one socket wait lasts before the stop flag is looked at again.
        constexpr int pollMs = 20;

        juce::String reasonFor (int status)
        {
            switch (status)
            {
                case 200: return "OK";
                case 301: return "Moved Permanently";
                case 302: return "Found";
                case 404: return "Not Found";
                default:  return "Status";
            }
        }
    }

    LocalHttpServer::Response LocalHttpServer::json (const std::string& body, int delayMs)
    {
        Response response;
        response.body = body;
        response.delayMs = delayMs;
        return response;
    }

    LocalHttpServer::LocalHttpServer()
    {
        // A client that stops reading a long body closes its end; writing on
        // must fail, not end the test process.
       #ifdef SIGPIPE
        std::signal (SIGPIPE, SIG_IGN);
       #endif

        // Clients in this process reach the server directly, whatever proxy
        // the machine names.
        setEnvironmentVariable ("no_proxy", "*");
        setEnvironmentVariable ("NO_PROXY", "*");

        // Port 0 asks the system for a free port, so the number is known only after the bind; port
        // stays 0 if the bind fails.
        if (listener.createListener (0, "127.0.0.1"))
            port = listener.getBoundPort();
        // Started last, because run() uses the listener at once.
        thread = std::thread ([this] { run(); });
    }

    LocalHttpServer::~LocalHttpServer()
    {
        // The flag ends the polling loops and the event cuts a delayed answer short. The listener
        // is closed only after the join, so run() never waits on a closed socket.
        stopping = true;
        stopped.signal();
        thread.join();
        listener.close();
    }

    juce::String LocalHttpServer::origin() const
    {
        return "http://127.0.0.1:" + juce::String (port);
    }

    juce::String LocalHttpServer::httpsOrigin() const
    {
        return "https://127.0.0.1:" + juce::String (port);
    }

    // A second call for the same path replaces the first response, also between two requests.
    void LocalHttpServer::respond (const juce::String& path, Response response)
    {
        const std::lock_guard<std::mutex> lock (routeLock);
        routes[path] = std::move (response);
    }

    // Returns a copy, so the lock is not held through the delay and the sending.
    LocalHttpServer::Response LocalHttpServer::responseFor (const juce::String& path) const
    {
        const std::lock_guard<std::mutex> lock (routeLock);
        const auto found = routes.find (path);
        if (found != routes.end())
            return found->second;
        Response notFound;
        notFound.status = 404;
        return notFound;
    }

    void LocalHttpServer::run()
    {
        while (! stopping)
        {
            // The wait gives 1 when a client is there, 0 on a timeout and -1 on an error; the last
            // two lead back to the check of stopping.
            if (listener.waitUntilReady (true, pollMs) != 1)
                continue;
            if (std::unique_ptr<juce::StreamingSocket> connection { listener.waitForNextConnection() })
            {
                // Counted before anything is read: a client that connects but never completes a
                // request head raises connections and not requests.
                ++connections;
                serve (*connection);
            }
        }
    }

    void LocalHttpServer::serve (juce::StreamingSocket& connection)
    {
        const auto path = readRequestPath (connection);
        if (path.isEmpty())
            return;

        ++requests;
        const auto response = responseFor (path);
        // The wait returns true only when the server is stopping, and then the connection closes
        // unanswered.
        if (response.delayMs > 0 && stopped.wait (response.delayMs))
            return;
        send (connection, response);
    }

    // The path of the request line, once the whole head has arrived.
    juce::String LocalHttpServer::readRequestPath (juce::StreamingSocket& connection)
    {
        std::string head;
        char buffer[1024];
        while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 16384 && ! stopping)
        {
            const int ready = connection.waitUntilReady (true, pollMs);
            if (ready < 0)
                return {};
            if (ready == 0)
                continue;
            // Takes whatever has arrived, up to the buffer's size, so a head may need several
            // rounds.
            const int bytesRead = connection.read (buffer, static_cast<int> (sizeof buffer), false);
            if (bytesRead <= 0)
                return {};
            head.append (buffer, static_cast<size_t> (bytesRead));
        }

        // "GET /a HTTP/1.1" splits into three tokens and gives "/a"; any other token count gives
        // an empty path. A query stays in the path, so "/a?b=1" needs a route of its own.
        const auto requestLine = juce::StringArray::fromTokens (juce::String (head).upToFirstOccurrenceOf ("\r\n", false, false), " ", "");
        return requestLine.size() == 3 ? requestLine[1] : juce::String();
    }

    void LocalHttpServer::send (juce::StreamingSocket& connection, const Response& response)
    {
        // A header before the ones the client needs, as real servers send: the
        // framework's curl reader on Linux loses the first header line.
        juce::String head;
        head << "HTTP/1.1 " << response.status << " " << reasonFor (response.status) << "\r\n"
             << "Server: tamsio-test\r\n"
             << "Content-Type: application/json\r\n";
        if (response.sendLength)
            head << "Content-Length: " << static_cast<juce::int64> (response.body.size()) << "\r\n";
        if (response.location.isNotEmpty())
            head << "Location: " << response.location << "\r\n";
        head << "Connection: close\r\n\r\n";

        if (connection.write (head.toRawUTF8(), static_cast<int> (head.getNumBytesAsUTF8())) < 0)
            return;

        // Sent in pieces so that a stop is noticed within a long body: 40000 bytes go out as
        // 16384, 16384 and 7232.
        constexpr size_t chunkBytes = 16384;
        for (size_t at = 0; at < response.body.size() && ! stopping; at += chunkBytes)
        {
            const auto length = std::min (chunkBytes, response.body.size() - at);
            if (connection.write (response.body.data() + at, static_cast<int> (length)) < 0)
                return;
        }
    }
}
