import { mount } from './mount';

mount(
  <main>
    <h1>Tavrel</h1>
    <p>The notes workspace is being built.</p>
  </main>,
);
