// The one automation of the stand-in's configuration: it watches a mailbox and
// tells the user about matching mail with a desktop notice. There is no mail
// here, so its notices come from the test control instead of real runs.

export const NOTIFY_AUTOMATION = "standin-inbox";

export function standinAutomations() {
  return [
    {
      name: NOTIFY_AUTOMATION,
      description: "Tells you about mail from the demo team.",
      trigger: {
        type: "email",
        mailbox: "standin",
        folders: ["INBOX"],
        senders: ["team@standin.invalid"],
        anySender: false,
        requireDmarc: true,
      },
      conditions: [],
      actions: [{ type: "notify", summary: "Show a notice", send: null }],
      limits: { perHour: 20, perSenderPerHour: 10, tasksPerDay: 0, maxEmailKb: 1024, maxAttachmentKb: 10240 },
      paused: false,
      pauseReason: null,
      pausedBy: null,
      pausedAt: null,
      lastRunAt: null,
      recentRuns: [],
    },
  ];
}
