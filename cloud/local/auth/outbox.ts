import { appendFileSync } from 'node:fs';

export interface OutboxMessage {
  to: string;
  kind: 'signup' | 'recovery';
  subject: string;
  link: string;
  sentAt: string;
}

/**
 * Mail the local service would send, kept for tests and developers instead of
 * being delivered; optionally also appended to a JSON-lines file.
 */
export class Outbox {
  private readonly messages: OutboxMessage[] = [];
  constructor(private readonly file: string | null) {}

  send(message: Omit<OutboxMessage, 'sentAt'>): void {
    const stored = { ...message, sentAt: new Date().toISOString() };
    this.messages.push(stored);
    if (this.file) appendFileSync(this.file, JSON.stringify(stored) + '\n', { mode: 0o600 });
  }

  list(to: string | null): OutboxMessage[] {
    return this.messages.filter((message) => to === null || message.to === to.toLowerCase());
  }
}
