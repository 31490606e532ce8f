// Tickets with their threads and drafted replies, and helpdesk contacts.
import { readJsonBody } from "../json.js";
import { Helpdesk } from "../helpdesk.js";
import { ok } from "../router.js";

export function ticketRoutes({ state, events, helpdesk }) {
  // The demo world brings its helpdesk, seeded at start; otherwise it is made on first use
  // (its seeded reply asks for an approval of the live state).
  let made = helpdesk ?? null;
  const desk = () => (made ??= new Helpdesk(state, events));
  const body = (req) => readJsonBody(req);
  return [
    { method: "GET", path: "/tickets", handle: ({ query }) => ok(desk().list(query)) },
    { method: "POST", path: "/tickets", handle: async ({ req }) => ok(desk().create(await body(req))) },
    { method: "GET", path: "/tickets/:id", handle: ({ params }) => ok(desk().thread(params.id)) },
    { method: "PUT", path: "/tickets/:id", handle: async ({ req, params }) => ok(desk().update(params.id, await body(req))) },
    { method: "POST", path: "/tickets/:id/notes", handle: async ({ req, params }) => ok(desk().note(params.id, await body(req))) },
    { method: "POST", path: "/tickets/:id/draft", handle: async ({ req, params }) => ok(desk().draft(params.id, await body(req))) },
    {
      method: "POST",
      path: "/tickets/:id/replies/:messageId/edit",
      handle: async ({ req, params }) => ok(desk().edit(params.id, params.messageId, await body(req))),
    },
    { method: "POST", path: "/tickets/:id/escalate", handle: ({ params }) => ok(desk().escalate(params.id)) },
    { method: "GET", path: "/approvals/:id/ticket-reply", handle: ({ params }) => ok(desk().replyPreview(params.id)) },
    { method: "GET", path: "/contacts", handle: ({ query }) => ok({ contacts: desk().listContacts(query) }) },
    { method: "GET", path: "/contacts/:id/export", handle: ({ params }) => ok(desk().exportContact(params.id)) },
    { method: "DELETE", path: "/contacts/:id", handle: ({ params }) => ok(desk().eraseContact(params.id)) },
  ];
}
