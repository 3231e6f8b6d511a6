#pragma once

class CCaptureControl;
class CCaptureHost;

// Once a capture has ended: when it holds overflow or overrun records, says
// so through the host, with how many, and how many received records came
// faster than the capture could take them in. Returns whether data was lost.
bool ReportDataLoss(const CCaptureControl& capture, CCaptureHost& host);
