/* The baseline of `make measure-scale`: the least a program can do with the pilots' recording
 * stream. It listens on 127.0.0.1:PORT, takes COUNT connections, then polls them all, receives
 * what came, and writes one text line per "regd" sample (its 4-byte counter) into that
 * connection's file in FOLDER, one write(2) a line. It ends when every connection has closed and
 * prints the number of samples it wrote.
 *
 *     plain_loop PORT COUNT FOLDER
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define MAX_LINKS 64
#define SECTION 8 /* "regd" and its 4-byte counter */

struct Link {
    int file;
    unsigned char pending[SECTION];
    int held;
};

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: plain_loop PORT COUNT FOLDER\n");
        return 2;
    }
    const int port = atoi(argv[1]);
    const int count = atoi(argv[2]);
    if (port <= 0 || count <= 0 || count > MAX_LINKS) {
        fprintf(stderr, "plain_loop: PORT must be above 0 and COUNT from 1 to %d\n", MAX_LINKS);
        return 2;
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
        listen(listener, MAX_LINKS) != 0) {
        perror("plain_loop: listen");
        return 1;
    }
    struct pollfd polled[MAX_LINKS];
    Link links[MAX_LINKS];
    for (int k = 0; k < count; ++k) {
        polled[k].fd = accept(listener, NULL, NULL);
        polled[k].events = POLLIN;
        char name[4096];
        snprintf(name, sizeof name, "%s/link%d.log", argv[3], k);
        links[k].file = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        links[k].held = 0;
        if (polled[k].fd < 0 || links[k].file < 0) {
            perror("plain_loop: accept or open");
            return 1;
        }
    }
    close(listener);

    long long samples = 0;
    int open_links = count;
    unsigned char bytes[4096];
    while (open_links > 0) {
        if (poll(polled, (nfds_t)count, -1) < 0) {
            perror("plain_loop: poll");
            return 1;
        }
        for (int k = 0; k < count; ++k) {
            if (polled[k].fd < 0 || polled[k].revents == 0) {
                continue;
            }
            const ssize_t got = recv(polled[k].fd, bytes, sizeof bytes, 0);
            if (got <= 0) {
                close(polled[k].fd);
                polled[k].fd = -1;
                --open_links;
                continue;
            }
            Link* l = &links[k];
            for (ssize_t at = 0; at < got; ++at) {
                l->pending[l->held++] = bytes[at];
                if (l->held < SECTION) {
                    continue;
                }
                l->held = 0;
                if (memcmp(l->pending, "regd", 4) != 0) {
                    continue;
                }
                int32_t counter;
                memcpy(&counter, l->pending + 4, sizeof counter);
                char line[32];
                const int length = snprintf(line, sizeof line, "%d   \r\n", (int)counter);
                if (write(l->file, line, (size_t)length) != length) {
                    perror("plain_loop: write");
                    return 1;
                }
                ++samples;
            }
        }
    }
    printf("%lld\n", samples);
    return 0;
}
