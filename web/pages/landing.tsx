import { mount } from './mount';

mount(
  <main>
    <h1>Tavrel</h1>
    <p>Gaming notes with an in-game overlay.</p>
    <p><a href="/app/">Open your notes</a></p>
  </main>,
);
