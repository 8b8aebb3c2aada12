// The page-message natives: the texts that the web page sends the applet, read from g_MessageQueue. Both
// take the engine lock for the queue unless the calling thread holds it already (inside a frame).
#pragma once

// "get_message_number": the number of messages waiting; 0 without a queue.
void Native_get_message_number();

// "get_next_message": the oldest message as a new char array indexed from 1, removed from the queue; the
// nil handle for no queue, no message or an empty message (which is consumed all the same).
void Native_get_next_message();
